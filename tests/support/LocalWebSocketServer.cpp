#include "support/LocalWebSocketServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace halvory::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

}  // namespace

struct LocalWebSocketServer::Impl : std::enable_shared_from_this<LocalWebSocketServer::Impl> {
    struct Client {
        virtual ~Client() = default;
        virtual void Write(std::string text) = 0;
        virtual void Cut() = 0;
        int id = 0;
        bool open = false;
    };

    template <class Stream>
    struct ClientOf : Client, std::enable_shared_from_this<ClientOf<Stream>> {
        // The server outlives its clients' handlers: they only run on its thread.
        template <class... Args>
        explicit ClientOf(Impl* server, Args&&... args) : impl(server), ws(std::forward<Args>(args)...) {}
        Impl* impl;
        Stream ws;
        beast::flat_buffer buffer;
        std::deque<std::string> outbox;
        bool writing = false;

        void Accept() {
            auto self = this->shared_from_this();
            auto request = std::make_shared<beast::http::request<beast::http::string_body>>();
            beast::http::async_read(
                ws.next_layer(), buffer, *request, [self, request](const beast::error_code& ec, std::size_t) {
                    if (ec)
                        return;
                    self->ws.async_accept(*request, [self, request](const beast::error_code& e) {
                        if (e)
                            return;
                        self->open = true;
                        self->impl->Opened(self, std::string(request->target()));
                        self->Read();
                    });
                });
        }
        void Read() {
            auto self = this->shared_from_this();
            ws.async_read(buffer, [self](const beast::error_code& ec, std::size_t) {
                if (ec) {
                    self->impl->Forget(self->id);
                    return;
                }
                std::string text = beast::buffers_to_string(self->buffer.data());
                self->buffer.consume(self->buffer.size());
                self->impl->Received(self->id, text);
                self->Read();
            });
        }
        void Write(std::string text) override {
            outbox.push_back(std::move(text));
            Flush();
        }
        void Flush() {
            if (writing || outbox.empty() || !open)
                return;
            writing = true;
            ws.text(true);
            auto self = this->shared_from_this();
            ws.async_write(asio::buffer(outbox.front()), [self](const beast::error_code& ec, std::size_t) {
                self->writing = false;
                if (ec)
                    return;
                self->outbox.pop_front();
                self->Flush();
            });
        }
        void Cut() override {
            open = false;
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(ws).socket().close(ignored);
        }
    };
    using Plain = websocket::stream<beast::tcp_stream>;
    using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::context> tls;
    std::thread thread;
    std::map<int, std::shared_ptr<Client>> clients;  // server thread only
    int nextId = 0;
    std::atomic<bool> refuse{false};
    std::atomic<int> open{0}, handshakes{0};
    std::mutex handlersLock;
    OpenHandler onOpen;
    MessageHandler onMessage;

    void Accept() {
        auto self = shared_from_this();
        acceptor.async_accept([self](const beast::error_code& ec, tcp::socket socket) {
            if (ec)
                return;
            self->Welcome(std::move(socket));
            self->Accept();
        });
    }

    void Welcome(tcp::socket socket) {
        if (refuse) {
            beast::error_code ignored;
            socket.close(ignored);
            return;
        }
        if (tls) {
            auto client = std::make_shared<ClientOf<Secure>>(this, std::move(socket), *tls);
            client->id = ++nextId;
            client->ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                                    [client](const beast::error_code& ec) {
                                                        if (!ec)
                                                            client->Accept();
                                                    });
            Keep(client);
        } else {
            auto client = std::make_shared<ClientOf<Plain>>(this, std::move(socket));
            client->id = ++nextId;
            client->Accept();
            Keep(client);
        }
    }

    void Keep(const std::shared_ptr<Client>& client) { clients[client->id] = client; }

    void Opened(const std::shared_ptr<Client>& client, const std::string& target) {
        ++open;
        ++handshakes;
        OpenHandler handler;
        {
            std::lock_guard guard(handlersLock);
            handler = onOpen;
        }
        if (handler)
            handler(client->id, target);
    }

    void Received(int id, const std::string& text) {
        MessageHandler handler;
        {
            std::lock_guard guard(handlersLock);
            handler = onMessage;
        }
        if (handler)
            handler(id, text);
    }

    void Forget(int id) {
        auto it = clients.find(id);
        if (it == clients.end())
            return;
        if (it->second->open)
            --open;
        it->second->open = false;
        clients.erase(it);
    }
};

LocalWebSocketServer::LocalWebSocketServer(std::optional<Tls> tls) : impl_(std::make_shared<Impl>()) {
    if (tls) {
        secure_ = true;
        impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        impl_->tls->use_certificate_chain(asio::buffer(tls->certPem));
        impl_->tls->use_private_key(asio::buffer(tls->keyPem), asio::ssl::context::pem);
    }
}

LocalWebSocketServer::~LocalWebSocketServer() {
    Stop();
}

void LocalWebSocketServer::OnOpen(OpenHandler handler) {
    std::lock_guard guard(impl_->handlersLock);
    impl_->onOpen = std::move(handler);
}

void LocalWebSocketServer::OnMessage(MessageHandler handler) {
    std::lock_guard guard(impl_->handlersLock);
    impl_->onMessage = std::move(handler);
}

bool LocalWebSocketServer::Start() {
    beast::error_code ec;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        impl_->acceptor.bind(endpoint, ec);
    if (!ec)
        impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return false;
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->Accept();
    impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
    return true;
}

void LocalWebSocketServer::Stop() {
    if (!impl_->thread.joinable())
        return;
    asio::post(impl_->io, [impl = impl_] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& [id, client] : impl->clients)
            client->Cut();
        impl->clients.clear();
        impl->work.reset();
        impl->io.stop();
    });
    impl_->thread.join();
    // The stopped loop still holds its cancelled handlers, and they hold the server and its
    // clients: run them out, or neither is ever freed.
    impl_->io.restart();
    impl_->io.poll();
    {
        std::lock_guard guard(impl_->handlersLock);
        impl_->onOpen = nullptr;
        impl_->onMessage = nullptr;
    }
}

std::string LocalWebSocketServer::Url(std::string_view path, std::string_view host) const {
    return std::string(secure_ ? "wss://" : "ws://") + std::string(host) + ":" + std::to_string(port_) +
           std::string(path);
}

void LocalWebSocketServer::Send(int client, std::string text) {
    asio::post(impl_->io, [impl = impl_, client, text = std::move(text)]() mutable {
        auto it = impl->clients.find(client);
        if (it != impl->clients.end() && it->second->open)
            it->second->Write(std::move(text));
    });
}

void LocalWebSocketServer::SendAll(std::string text) {
    asio::post(impl_->io, [impl = impl_, text = std::move(text)] {
        for (auto& [id, client] : impl->clients) {
            if (client->open)
                client->Write(text);
        }
    });
}

void LocalWebSocketServer::Drop() {
    asio::post(impl_->io, [impl = impl_] {
        for (auto& [id, client] : impl->clients) {
            if (client->open)
                --impl->open;
            client->Cut();
        }
        impl->clients.clear();
    });
}

void LocalWebSocketServer::Refuse(bool on) {
    impl_->refuse = on;
}

int LocalWebSocketServer::OpenClients() const {
    return impl_->open;
}

int LocalWebSocketServer::Handshakes() const {
    return impl_->handshakes;
}

}  // namespace halvory::test
