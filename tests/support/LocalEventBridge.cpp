#include "support/LocalEventBridge.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cctype>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace halvory::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

}  // namespace

// "/?uniqueId=name" or "/name": the account a client asked for, lower-cased.
static std::string AccountOf(std::string target) {
    std::string account;
    if (const auto q = target.find("uniqueId="); q != std::string::npos) {
        account = target.substr(q + 9);
        account = account.substr(0, account.find('&'));
    } else {
        target = target.substr(0, target.find('?'));
        account = target.substr(target.rfind('/') + 1);
    }
    for (char& c : account)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return account;
}

struct LocalEventBridge::Impl : std::enable_shared_from_this<LocalEventBridge::Impl> {
    struct Client : std::enable_shared_from_this<Client> {
        explicit Client(tcp::socket socket) : ws(std::move(socket)) {}
        websocket::stream<beast::tcp_stream> ws;
        std::string account;  // whose broadcast it opened the bridge for; empty: unsaid
        beast::flat_buffer buffer;
        std::deque<std::string> outbox;
        bool open = false;
        bool closing = false;
    };

    asio::io_context io;
    // Keeps io.run() from returning while nothing is pending; Stop resets it.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    std::thread thread;

    // Touched on the server thread only, but for the counters and lists the test reads.
    std::vector<std::shared_ptr<Client>> clients;
    // Holding these sockets is what keeps their connections up: a socket dropped at the end of
    // Welcome would close.
    std::vector<std::shared_ptr<tcp::socket>> silent;
    // Weak, since each timer's own handler keeps it alive; Stop cancels those that still exist.
    std::vector<std::weak_ptr<asio::steady_timer>> timers;
    // Guards `mode`, `delay` and `targets`.
    mutable std::mutex lock;
    Handshake mode = Handshake::Accept;
    std::chrono::milliseconds delay{0};
    // Only goes up, whereas `open` falls again when a client leaves.
    std::atomic<int> handshakes{0};
    std::atomic<int> open{0};
    std::vector<std::string> targets;

    // Takes one connection and re-arms itself. An error, such as the closed acceptor in Stop, ends
    // the chain.
    void Accept() {
        auto self = shared_from_this();
        acceptor.async_accept([self](const beast::error_code& ec, tcp::socket socket) {
            if (ec)
                return;  // stopped
            self->Welcome(std::move(socket));
            self->Accept();
        });
    }

    void Welcome(tcp::socket socket) {
        Handshake how;
        std::chrono::milliseconds wait;
        {
            std::lock_guard guard(lock);
            how = mode;
            wait = delay;
        }
        if (how == Handshake::Refuse) {
            beast::error_code ignored;
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
            return;
        }
        if (how == Handshake::Silent) {
            silent.push_back(std::make_shared<tcp::socket>(std::move(socket)));
            return;
        }
        auto client = std::make_shared<Client>(std::move(socket));
        auto self = shared_from_this();
        auto start = [self, client] {
            // Keep the request to read its target.
            auto request = std::make_shared<beast::http::request<beast::http::string_body>>();
            beast::http::async_read(client->ws.next_layer(), client->buffer, *request,
                                    [self, client, request](const beast::error_code& ec, std::size_t) {
                                        if (ec)
                                            return;
                                        {
                                            std::lock_guard guard(self->lock);
                                            self->targets.emplace_back(request->target());
                                        }
                                        client->account = AccountOf(std::string(request->target()));
                                        client->ws.async_accept(*request,
                                                                [self, client](const beast::error_code& e) {
                                                                    if (e)
                                                                        return;
                                                                    client->open = true;
                                                                    self->clients.push_back(client);
                                                                    ++self->open;
                                                                    ++self->handshakes;
                                                                    self->Read(client);
                                                                });
                                    });
        };
        if (how == Handshake::Slow && wait.count() > 0) {
            auto timer = std::make_shared<asio::steady_timer>(io, wait);
            timers.push_back(timer);
            timer->async_wait([timer, start](const beast::error_code& ec) {
                if (!ec)
                    start();
            });
        } else {
            start();
        }
    }

    // Reading keeps control frames (pings, closes) answered.
    void Read(const std::shared_ptr<Client>& client) {
        auto self = shared_from_this();
        client->ws.async_read(client->buffer, [self, client](const beast::error_code& ec, std::size_t) {
            if (ec) {
                self->Forget(client);
                return;
            }
            // Incoming messages are thrown away; without this the buffer would grow with each one.
            client->buffer.consume(client->buffer.size());
            self->Read(client);
        });
    }

    // A failed read and a failed write can both end up here for the same client. The `open` flag
    // lets only the first lower the counter.
    void Forget(const std::shared_ptr<Client>& client) {
        if (!client->open)
            return;
        client->open = false;
        --open;
        std::erase(clients, client);
    }

    // Sends the outbox one message at a time, as a stream allows a single write in flight; each
    // completion pops the front and calls Write again.
    void Write(const std::shared_ptr<Client>& client) {
        if (client->outbox.empty() || !client->open)
            return;
        auto self = shared_from_this();
        client->ws.text(true);
        client->ws.async_write(asio::buffer(client->outbox.front()),
                               [self, client](const beast::error_code& ec, std::size_t) {
                                   if (ec) {
                                       self->Forget(client);
                                       return;
                                   }
                                   client->outbox.pop_front();
                                   self->Write(client);
                               });
    }

    // Runs `fn` on the server thread and waits for it.
    template <typename Fn>
    void OnServer(Fn fn) {
        std::promise<void> done;
        asio::post(io, [&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
};

LocalEventBridge::LocalEventBridge() : impl_(std::make_shared<Impl>()) {}

LocalEventBridge::~LocalEventBridge() {
    Stop();
}

bool LocalEventBridge::Start() {
    beast::error_code ec;
    // Port 0 lets the system pick; the real number is read back after the bind.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        impl_->acceptor.bind(endpoint, ec);
    if (!ec)
        impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return false;
    port_ = impl_->acceptor.local_endpoint().port();
    // Armed before the thread starts, so run() finds work and nothing else touches the acceptor
    // yet.
    impl_->Accept();
    impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
    return true;
}

void LocalEventBridge::Stop() {
    // Makes a second Stop, or one without a successful Start, do nothing.
    if (!impl_->thread.joinable())
        return;
    // Has to come before io.stop(), since OnServer needs the loop to be running.
    impl_->OnServer([impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& client : impl->clients)
            beast::get_lowest_layer(client->ws).socket().close(ignored);
        impl->clients.clear();
        for (auto& socket : impl->silent)
            socket->close(ignored);
        impl->silent.clear();
        for (auto& timer : impl->timers) {
            if (auto alive = timer.lock())
                alive->cancel();
        }
    });
    impl_->work.reset();
    impl_->io.stop();
    impl_->thread.join();
    // The handlers still queued hold the server's state; running them (each sees its
    // operation aborted) lets it go.
    impl_->io.restart();
    for (int i = 0; i < 200 && !impl_->io.stopped(); ++i) {
        impl_->io.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string LocalEventBridge::Url(std::string_view path) const {
    return "ws://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalEventBridge::SetHandshake(Handshake mode, std::chrono::milliseconds delay) {
    std::lock_guard guard(impl_->lock);
    impl_->mode = mode;
    impl_->delay = delay;
}

// Returns once the message is queued, not once it has arrived.
void LocalEventBridge::Send(const std::string& message) {
    impl_->OnServer([impl = impl_.get(), &message] {
        for (auto& client : impl->clients) {
            client->outbox.push_back(message);
            // A size of 1 means no write was under way. With A in flight, B makes the size 2 and
            // goes out when A's completion calls Write.
            if (client->outbox.size() == 1)
                impl->Write(client);
        }
    });
}

void LocalEventBridge::SendEvent(std::string_view name, std::string_view dataJson) {
    // Nothing is escaped or checked: name "chat" with data "{}" gives {"event":"chat","data":{}},
    // and broken JSON passes through as it is.
    Send("{\"event\":\"" + std::string(name) + "\",\"data\":" + std::string(dataJson) + "}");
}

void LocalEventBridge::SendEventFor(std::string_view account, std::string_view name,
                                    std::string_view dataJson) {
    const std::string message = "{\"event\":\"" + std::string(name) + "\",\"streamer\":\"" +
                                std::string(account) + "\",\"data\":" + std::string(dataJson) + "}";
    const std::string wanted = AccountOf("/" + std::string(account));
    impl_->OnServer([impl = impl_.get(), &message, &wanted] {
        for (auto& client : impl->clients) {
            if (client->account != wanted)
                continue;
            client->outbox.push_back(message);
            if (client->outbox.size() == 1)
                impl->Write(client);
        }
    });
}

void LocalEventBridge::Drop() {
    impl_->OnServer([impl = impl_.get()] {
        beast::error_code ignored;
        for (auto& client : impl->clients) {
            auto& socket = beast::get_lowest_layer(client->ws).socket();
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
            // Cleared and counted here so OpenClients() is right on return; the read that fails
            // afterwards finds `open` false, and Forget leaves the counter alone.
            client->open = false;
            --impl->open;
        }
        impl->clients.clear();
        for (auto& socket : impl->silent)
            socket->close(ignored);
        impl->silent.clear();
    });
}

void LocalEventBridge::CloseAll() {
    impl_->OnServer([impl = impl_] {
        for (auto& client : impl->clients) {
            // Only starts the close. The client leaves the count later, when its pending read
            // fails and reaches Forget, so OpenClients() may lag behind this call.
            client->ws.async_close(websocket::close_code::going_away, [client](const beast::error_code&) {});
        }
    });
}

int LocalEventBridge::OpenClients() const {
    return impl_->open;
}

int LocalEventBridge::Handshakes() const {
    return impl_->handshakes;
}

std::vector<std::string> LocalEventBridge::Targets() const {
    std::lock_guard guard(impl_->lock);
    return impl_->targets;
}

// Counts from the start of the server, not from this call: to wait for a reconnect after one
// handshake, pass 2.
bool LocalEventBridge::WaitForHandshakes(int count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (impl_->handshakes < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int LocalEventBridge::UnusedPort() {
    asio::io_context io;
    // This constructor opens, binds and listens in one go. After the close nothing reserves the
    // port, so use it soon.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const int port = acceptor.local_endpoint().port();
    acceptor.close();
    return port;
}

}  // namespace halvory::test
