/*
 * Runs a WebSocket client over plain TCP or TLS as a chain of asynchronous steps: resolve,
 * connect, TLS handshake when secure, upgrade, then a read loop beside a write queue. The client
 * holds at most one session and raises the events; the session does the input and output and
 * points back through owner. Pending handlers share ownership of their session, so it can outlive
 * the client, and they check owner before using it. Failures of the current connection meet in
 * Fail, which drops the session and raises OnClosed; Close ends a connection without that event.
 */
#include "platform/net/WebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>

#include <optional>
#include <utility>

#include "platform/net/AsioLoop.h"
#include "platform/net/TlsContexts.h"
#include "platform/text/Ascii.h"

namespace halvory {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsAddress {
    bool secure = false;
    std::string host;  // without brackets
    std::string port;
    std::string hostHeader;
    std::string target;
};

std::optional<WsAddress> ParseWsUrl(const std::string& url, std::string& why) {
    const std::string scheme = AsciiLower(std::string_view(url).substr(0, 6));
    const bool secure = scheme == "wss://";
    if (!secure && scheme.substr(0, 5) != "ws://") {
        why = "not a ws:// or wss:// address";
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(secure ? 6 : 5);
    const auto slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    WsAddress address;
    address.secure = secure;
    address.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // A target that starts with a query gets its slash, and the fragment, which is not sent to
    // servers, is cut: "?x=1#f" becomes "/?x=1".
    if (!address.target.empty() && address.target[0] != '/')
        address.target.insert(address.target.begin(), '/');
    if (const auto hash = address.target.find('#'); hash != std::string::npos)
        address.target.resize(hash);
    if (authority.find('@') != std::string_view::npos) {
        why = "credentials in the address are not supported";
        return std::nullopt;
    }
    std::string_view port = secure ? "443" : "80";
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            why = "malformed host";
            return std::nullopt;
        }
        // For "[::1]:8080" the bracket closes at index 4, so the host is the 3 characters from
        // index 1 and the port starts at index 6.
        address.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                why = "malformed host";
                return std::nullopt;
            }
            port = authority.substr(close + 2);
        }
    } else {
        const auto colon = authority.find(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            port = authority.substr(colon + 1);
    }
    bool portOk = !port.empty() && port.size() <= 5;
    int portValue = 0;
    for (char c : port) {
        portOk = portOk && c >= '0' && c <= '9';
        portValue = portValue * 10 + (c - '0');
    }
    if (address.host.empty() || !portOk || portValue < 1 || portValue > 65535) {
        why = "malformed host or port";
        return std::nullopt;
    }
    address.port = std::string(port);
    address.hostHeader = std::string(authority);
    return address;
}

std::string Describe(const beast::error_code& ec) {
    if (ec == beast::error::timeout)
        return "timed out";
    // Certificate failures are told apart by the word in the message text, since they share this
    // category with other TLS errors.
    if (ec.category() == asio::error::get_ssl_category()) {
        const std::string text = ec.message();
        return "TLS: " + (text.find("certificate") != std::string::npos
                              ? "certificate check failed (" + text + ")"
                              : text);
    }
    return ec.message();
}

tcp::socket& Socket(websocket::stream<beast::tcp_stream>& ws) {
    return beast::get_lowest_layer(ws).socket();
}
tcp::socket& Socket(websocket::stream<beast::ssl_stream<beast::tcp_stream>>& ws) {
    return beast::get_lowest_layer(ws).socket();
}

}  // namespace

// One connection. Its handlers keep it alive; `owner` is cleared when the client lets go of
// it, after which nothing it learns is raised.
struct WebSocketClient::Session {
    Session(WebSocketClient* client, std::uint64_t id) : owner(client), serial(id) {}
    virtual ~Session() = default;
    virtual void Start() = 0;
    virtual void Send(std::string text) = 0;
    // Lets go: a close frame when open (its answer is not awaited), else the socket.
    virtual void Shut() = 0;
    // Closes the socket at once.
    virtual void Drop() = 0;

    WebSocketClient* owner;
    // The client's serial_ when this session was opened; Fail ignores a report whose number is no
    // longer current.
    std::uint64_t serial;
};

template <class Stream>
struct WebSocketClient::SessionOf : WebSocketClient::Session,
                                    std::enable_shared_from_this<WebSocketClient::SessionOf<Stream>> {
    static constexpr bool kSecure = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

    SessionOf(asio::io_context& io, asio::ssl::context* tls, WebSocketClient* client, std::uint64_t id,
              WsAddress where)
        : Session(client, id), address(std::move(where)), resolver(io), ws(Make(io, tls)) {}

    static Stream Make(asio::io_context& io, asio::ssl::context* tls) {
        if constexpr (kSecure)
            return Stream(io, *tls);
        else
            return Stream(io);
    }

    WsAddress address;
    tcp::resolver resolver;
    Stream ws;
    beast::flat_buffer buffer;
    // The front message is the one being written and stays here until its write ends, because
    // asio::buffer only refers to its bytes. Adding at the back of a deque leaves that reference
    // valid.
    std::deque<std::string> outbox;
    bool open = false;
    bool writing = false;

    auto self() { return this->shared_from_this(); }

    void Start() override {
        auto me = self();
        beast::get_lowest_layer(ws).expires_after(owner->options_.connectTimeout);
        resolver.async_resolve(address.host, address.port,
                               [me](const beast::error_code& ec, const tcp::resolver::results_type& results) {
                                   me->OnResolved(ec, results);
                               });
    }

    void OnResolved(const beast::error_code& ec, const tcp::resolver::results_type& results) {
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, "cannot resolve " + address.host + ": " + Describe(ec));
            return;
        }
        auto me = self();
        // A fresh limit for connecting: the TCP, TLS and upgrade stages each get the whole
        // connectTimeout, so an attempt may take longer than that in total.
        beast::get_lowest_layer(ws).expires_after(owner->options_.connectTimeout);
        beast::get_lowest_layer(ws).async_connect(
            results, [me](const beast::error_code& error, const tcp::endpoint&) { me->OnConnected(error); });
    }

    void OnConnected(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, Describe(ec));
            return;
        }
        if constexpr (kSecure) {
            // The name goes out for the server to pick its certificate, and is checked in it.
            if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), address.host.c_str())) {
                owner->Fail(serial, false, "TLS: cannot send the host name");
                return;
            }
            ws.next_layer().set_verify_mode(asio::ssl::verify_peer);
            // Peer verification alone checks the chain of trust; this callback also requires the
            // certificate to be issued for address.host.
            ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(address.host));
            auto me = self();
            beast::get_lowest_layer(ws).expires_after(owner->options_.connectTimeout);
            ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                            [me](const beast::error_code& error) { me->OnTls(error); });
        } else {
            Upgrade();
        }
    }

    void OnTls(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, Describe(ec));
            return;
        }
        Upgrade();
    }

    void Upgrade() {
        const auto& options = owner->options_;
        // The websocket stream keeps its own timers from here on; a deadline left on the TCP layer
        // would cut the open connection once it passed.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = options.connectTimeout;
        // An idleTimeout of zero or less means no idle limit and no pings. Otherwise Beast pings a
        // quiet peer before the limit, so a live connection with nothing to say stays open.
        limits.idle_timeout =
            options.idleTimeout.count() > 0
                ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(options.idleTimeout)
                : websocket::stream_base::none();
        limits.keep_alive_pings = options.idleTimeout.count() > 0;
        ws.set_option(limits);
        ws.read_message_max(options.maxMessageBytes);
        ws.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "Halvory");
        }));
        auto me = self();
        ws.async_handshake(address.hostHeader, address.target,
                           [me](const beast::error_code& error) { me->OnHandshake(error); });
    }

    void OnHandshake(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, "WebSocket handshake failed: " + Describe(ec));
            return;
        }
        // The flag and the state are set before OnOpen so that its handlers can already send. They
        // may also close the client, which clears owner; Write and Read check for that.
        open = true;
        owner->state_ = State::Open;
        owner->OnOpen.Invoke();
        Write();
        Read();
    }

    void Read() {
        if (owner == nullptr)
            return;
        auto me = self();
        ws.async_read(buffer, [me](const beast::error_code& ec, std::size_t) { me->OnRead(ec); });
    }

    void OnRead(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            std::string why;
            if (ec == websocket::error::closed) {
                why = "closed by the peer";
                if (!ws.reason().reason.empty())
                    why += " (" + std::string(ws.reason().reason.data(), ws.reason().reason.size()) + ")";
            } else if (ec == websocket::error::message_too_big || ec == websocket::error::buffer_overflow) {
                why = "message larger than " + std::to_string(owner->options_.maxMessageBytes) + " bytes";
            } else {
                why = "connection lost: " + Describe(ec);
            }
            owner->Fail(serial, true, why);
            return;
        }
        // Copied and consumed before the handler runs, so the next read finds an empty buffer.
        // That read starts only after the handler returns, which delivers messages one by one and
        // in order.
        std::string text = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        owner->OnMessage.Invoke(text);
        Read();  // the handler may have closed: Read checks the owner
    }

    void Send(std::string text) override {
        outbox.push_back(std::move(text));
        if (open)
            Write();
    }

    // Sends the front of outbox; the completion handler pops it and calls Write again until the
    // queue is empty. The writing flag keeps this to one write at a time, as Beast requires.
    void Write() {
        if (writing || outbox.empty() || owner == nullptr)
            return;
        writing = true;
        ws.text(true);
        auto me = self();
        ws.async_write(asio::buffer(outbox.front()), [me](const beast::error_code& ec, std::size_t) {
            me->writing = false;
            if (me->owner == nullptr)
                return;
            if (ec) {
                me->owner->Fail(me->serial, true, "connection lost: " + Describe(ec));
                return;
            }
            me->outbox.pop_front();
            me->Write();
        });
    }

    void Shut() override {
        owner = nullptr;
        resolver.cancel();
        // While open, no write in flight also means an empty outbox, so closing with a frame loses
        // no queued text. With a write in flight the socket is closed at once and what is queued
        // is dropped.
        if (open && !writing) {
            open = false;
            auto me = self();
            ws.async_close(websocket::close_code::normal, [me](const beast::error_code&) {
                beast::error_code ignored;
                Socket(me->ws).close(ignored);
            });
        } else {
            open = false;
            Drop();
        }
    }

    // Cancelled operations still complete later with an error, and their handlers release the
    // session then.
    void Drop() override {
        beast::get_lowest_layer(ws).cancel();
        beast::error_code ignored;
        Socket(ws).close(ignored);
    }
};

WebSocketClient::WebSocketClient() : WebSocketClient(Options{}) {}

WebSocketClient::WebSocketClient(Options options) : WebSocketClient(options, AsioLoop::Shared()) {}

WebSocketClient::WebSocketClient(Options options, AsioLoop& loop) : options_(options), loop_(loop) {}

WebSocketClient::~WebSocketClient() {
    if (session_) {
        session_->owner = nullptr;
        session_->Drop();
        session_.reset();
    }
    *alive_ = false;
}

void WebSocketClient::Open(const std::string& url) {
    Close();
    url_ = url;
    // Close has already raised the serial once, so from 4 it goes to 6 and a failure queued under
    // 4 is ignored.
    const std::uint64_t serial = ++serial_;
    state_ = State::Connecting;
    std::string why;
    auto address = ParseWsUrl(url, why);
    loop_.AttachToCurrentFrame();
    if (!address) {
        // Posted, not called, so that OnClosed fires after Open has returned. The client may be
        // destroyed before that, so the handler reads the shared alive flag before it touches the
        // client.
        asio::post(loop_.context(), [this, alive = alive_, serial, why] {
            if (*alive)
                Fail(serial, false, why);
        });
        return;
    }
    if (address->secure) {
        if (!tls_) {
            std::string unreadable;
            tls_ = TlsClientContext(caFile_, unreadable);
            if (!tls_) {
                asio::post(loop_.context(), [this, alive = alive_, serial,
                                             why = "TLS: no certificate authorities: " + unreadable] {
                    if (*alive)
                        Fail(serial, false, why);
                });
                return;
            }
        }
        session_ = std::make_shared<SessionOf<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>>(
            loop_.context(), tls_.get(), this, serial, std::move(*address));
    } else {
        session_ = std::make_shared<SessionOf<websocket::stream<beast::tcp_stream>>>(
            loop_.context(), nullptr, this, serial, std::move(*address));
    }
    session_->Start();
}

void WebSocketClient::Close() {
    ++serial_;  // a failure already queued for the old connection is stale now
    if (session_) {
        session_->Shut();
        session_.reset();
    }
    state_ = State::Closed;
}

// True means queued, not delivered; before the handshake is done or after closing, the text is
// refused and not kept.
bool WebSocketClient::Send(std::string text) {
    if (!session_ || state_ != State::Open)
        return false;
    session_->Send(std::move(text));
    return true;
}

void WebSocketClient::Poll() {
    loop_.Poll();
}

void WebSocketClient::Fail(std::uint64_t serial, bool wasOpen, const std::string& why) {
    if (serial != serial_)
        return;
    if (session_) {
        // Owner is cleared before the drop so that a cancelled read or write cannot report a
        // second failure.
        session_->owner = nullptr;
        session_->Drop();
        session_.reset();
    }
    state_ = State::Closed;
    // Raised last, with the session gone and the state Closed, so a handler may call Open at once
    // without its new session being undone here.
    OnClosed.Invoke(wasOpen, why);
}

}  // namespace halvory
