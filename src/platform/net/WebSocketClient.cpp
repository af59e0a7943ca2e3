#include "platform/net/WebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <optional>
#include <utility>

#include "platform/net/AsioLoop.h"
#include "platform/text/Ascii.h"

namespace halvory {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsAddress {
    std::string host;  // without brackets
    std::string port;
    std::string hostHeader;
    std::string target;
};

// Splits the address, or sets `why` and returns nothing. The scheme is matched without regard to
// case.
std::optional<WsAddress> ParseWsUrl(const std::string& url, std::string& why) {
    constexpr std::string_view kScheme = "ws://";
    if (url.size() < kScheme.size() ||
        AsciiLower(std::string_view(url).substr(0, kScheme.size())) != kScheme) {
        why = AsciiLower(std::string_view(url).substr(0, 6)) == "wss://" ? "wss:// is not supported"
                                                                         : "not a ws:// address";
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(kScheme.size());
    const auto slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    WsAddress address;
    address.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (!address.target.empty() && address.target[0] != '/')
        address.target.insert(address.target.begin(), '/');
    if (const auto hash = address.target.find('#'); hash != std::string::npos)
        address.target.resize(hash);
    if (authority.find('@') != std::string_view::npos) {
        why = "credentials in the address are not supported";
        return std::nullopt;
    }
    std::string_view port = "80";
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            why = "malformed host";
            return std::nullopt;
        }
        address.host = std::string(authority.substr(1, close - 1));
        // Nothing after the bracket leaves port 80; anything else must start with a colon.
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                why = "malformed host";
                return std::nullopt;
            }
            port = authority.substr(close + 2);
        }
    } else {
        // The first colon splits, so an IPv6 address without brackets is refused further down:
        // "::1" gives an empty host.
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
    return ec.message();
}

}  // namespace

// One connection. Its handlers keep it alive; `owner` is cleared when the client lets go of
// it, after which nothing it learns is raised.
struct WebSocketClient::Session : std::enable_shared_from_this<WebSocketClient::Session> {
    Session(asio::io_context& io, WebSocketClient* client, std::uint64_t id, WsAddress where)
        : owner(client), serial(id), address(std::move(where)), resolver(io), ws(io) {}

    WebSocketClient* owner;
    // The client's serial when this connection was opened; Fail ignores a number that is no longer
    // current.
    std::uint64_t serial;
    WsAddress address;
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    // Set once the handshake is done; tells Shut whether a close frame can be sent.
    bool open = false;

    // Not part of the constructor, because shared_from_this needs a shared_ptr that already owns
    // the session.
    void Start() {
        auto self = shared_from_this();
        beast::get_lowest_layer(ws).expires_after(owner->options_.connectTimeout);
        resolver.async_resolve(
            address.host, address.port,
            [self](const beast::error_code& ec, const tcp::resolver::results_type& results) {
                self->OnResolved(ec, results);
            });
    }

    void OnResolved(const beast::error_code& ec, const tcp::resolver::results_type& results) {
        // The client let go while this step was pending. Each handler makes this test before it
        // uses owner.
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, "cannot resolve " + address.host + ": " + Describe(ec));
            return;
        }
        auto self = shared_from_this();
        beast::get_lowest_layer(ws).expires_after(owner->options_.connectTimeout);
        beast::get_lowest_layer(ws).async_connect(
            results,
            [self](const beast::error_code& error, const tcp::endpoint&) { self->OnConnected(error); });
    }

    void OnConnected(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, Describe(ec));
            return;
        }
        const auto& options = owner->options_;
        // From here the WebSocket stream runs its own timers; a TCP deadline left in place would
        // cut off a healthy connection.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = options.connectTimeout;
        limits.idle_timeout =
            options.idleTimeout.count() > 0
                ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(options.idleTimeout)
                : websocket::stream_base::none();
        // Pings go with the idle limit: without them a healthy peer that has nothing to say would
        // be dropped.
        limits.keep_alive_pings = options.idleTimeout.count() > 0;
        ws.set_option(limits);
        ws.read_message_max(options.maxMessageBytes);
        ws.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "Halvory");
        }));
        auto self = shared_from_this();
        ws.async_handshake(address.hostHeader, address.target,
                           [self](const beast::error_code& error) { self->OnHandshake(error); });
    }

    void OnHandshake(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            owner->Fail(serial, false, "WebSocket handshake failed: " + Describe(ec));
            return;
        }
        // The state is set first, so an OnOpen handler sees Open. If the handler calls Close,
        // owner is null afterwards and Read does nothing.
        open = true;
        owner->state_ = State::Open;
        owner->OnOpen.Invoke();
        Read();
    }

    void Read() {
        if (owner == nullptr)
            return;
        auto self = shared_from_this();
        ws.async_read(buffer, [self](const beast::error_code& ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(const beast::error_code& ec) {
        if (owner == nullptr)
            return;
        if (ec) {
            std::string why;
            // The peer's close frame also arrives as an error; its reason text, when there is one,
            // is added in brackets.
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
        // Copied out and consumed before the event, so the next read starts with an empty buffer.
        std::string text = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        owner->OnMessage.Invoke(text);
        Read();  // the handler may have closed: Read checks the owner
    }

    // Lets go: a close frame when open (its answer is not awaited), else the socket.
    void Shut() {
        // Cleared first, so that handlers completing later, those cancelled below included, return
        // at once.
        owner = nullptr;
        resolver.cancel();
        if (open) {
            open = false;
            // Carries the socket through the close, since the client drops its own reference right
            // after Shut.
            auto self = shared_from_this();
            ws.async_close(websocket::close_code::normal, [self](const beast::error_code&) {
                beast::error_code ignored;
                beast::get_lowest_layer(self->ws).socket().close(ignored);
            });
        } else {
            beast::get_lowest_layer(ws).cancel();
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
        }
    }
};

WebSocketClient::WebSocketClient() : WebSocketClient(Options{}) {}

WebSocketClient::WebSocketClient(Options options) : WebSocketClient(options, AsioLoop::Shared()) {}

WebSocketClient::WebSocketClient(Options options, AsioLoop& loop) : options_(options), loop_(loop) {}

// Unlike Close, sends no close frame and cuts the connection at once. Clearing owner and *alive_
// makes handlers and posted work still in the loop return without touching the client.
WebSocketClient::~WebSocketClient() {
    if (session_) {
        session_->owner = nullptr;
        beast::get_lowest_layer(session_->ws).cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(session_->ws).socket().close(ignored);
        session_.reset();
    }
    *alive_ = false;
}

void WebSocketClient::Open(const std::string& url) {
    Close();
    url_ = url;
    // Close has already advanced the serial once: from 4 it makes 5 and this connection becomes 6,
    // so a failure tagged 4 is ignored.
    const std::uint64_t serial = ++serial_;
    state_ = State::Connecting;
    std::string why;
    auto address = ParseWsUrl(url, why);
    loop_.AttachToCurrentFrame();
    if (!address) {
        // Posted and not raised here, so OnClosed does not run inside the caller's Open. Another
        // Open or Close before the poll makes the serial stale and drops the report.
        asio::post(loop_.context(), [this, alive = alive_, serial, why] {
            if (*alive)
                Fail(serial, false, why);
        });
        return;
    }
    session_ = std::make_shared<Session>(loop_.context(), this, serial, std::move(*address));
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

void WebSocketClient::Poll() {
    loop_.Poll();
}

// Ends the current connection and reports it. Session and state are settled before OnClosed is
// raised, so a handler may call Open from there; nothing is touched after the event.
void WebSocketClient::Fail(std::uint64_t serial, bool wasOpen, const std::string& why) {
    if (serial != serial_)
        return;
    if (session_) {
        session_->owner = nullptr;
        beast::error_code ignored;
        beast::get_lowest_layer(session_->ws).socket().close(ignored);
        session_.reset();
    }
    state_ = State::Closed;
    OnClosed.Invoke(wasOpen, why);
}

}  // namespace halvory
