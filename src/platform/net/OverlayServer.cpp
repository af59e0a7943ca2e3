#include "platform/net/OverlayServer.h"

// Boost 1.74's coroutine header uses std::exchange without including it.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

namespace halvory {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using boost::system::error_code;

// A program the game starts (the opener of an address) must not inherit the server's
// sockets: it would hold the port after the game ends.
void CloseOnExec(int fd) {
    // Reads the flags first so that the other descriptor flags survive the write.
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0)
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// 1,048,576 bytes; ReadFile refuses a larger file, which is then answered as not found.
constexpr std::size_t kMaxFileBytes = 1u << 20;
constexpr std::size_t kMaxRequestBodyBytes = 4096;
constexpr std::size_t kMaxIncomingMessageBytes = 4096;
// One deadline for the whole exchange, set once in HttpSession::Start: reading the request and
// writing the answer share these ten seconds.
constexpr auto kRequestTimeLimit = std::chrono::seconds(10);

class WsSession;

// Every open connection, so stopping the server closes them all.
class Connection {
public:
    virtual ~Connection() = default;
    // Must bear repeated calls: Stop calls it, and the operations it aborts then call it again
    // from their handlers.
    virtual void Close() = 0;
};

// What the sessions share with the server; they hold it, so a session that outlives
// the server (a handler still queued) touches nothing freed.
struct Shared {
    std::filesystem::path root;
    // The port really bound, filled in by Start; the Host and Origin checks and the page policy
    // are built from it.
    std::uint16_t port = 0;
    std::size_t maxClients = 32;
    // Raised once in Accept and lowered once by whichever session owns the socket at the end. An
    // upgrade passes the count on without changing it.
    std::size_t open = 0;  // connections, HTTP and WebSocket
    std::string latest;
    // Only sessions whose handshake succeeded, so Broadcast cannot write to a socket that is still
    // being upgraded.
    std::vector<std::weak_ptr<WsSession>> sockets;
    std::vector<std::weak_ptr<Connection>> connections;
    // Never reset; Stop replaces the whole block instead.
    bool stopped = false;
    std::string controlToken;
    OverlayServer::ControlHandler control;

    void Track(const std::shared_ptr<Connection>& connection) {
        // Dropping dead entries here keeps the list from growing by one with each page request.
        std::erase_if(connections, [](const std::weak_ptr<Connection>& weak) { return weak.expired(); });
        connections.push_back(connection);
    }
};

// Doubles as the list of served kinds: an empty result makes SafeName refuse the name. The match
// minds case, so "A.PNG" is not served.
std::string ContentType(const std::string& name) {
    if (name.ends_with(".html"))
        return "text/html; charset=utf-8";
    if (name.ends_with(".js"))
        return "text/javascript; charset=utf-8";
    if (name.ends_with(".css"))
        return "text/css; charset=utf-8";
    if (name.ends_with(".svg"))
        return "image/svg+xml";
    if (name.ends_with(".png"))
        return "image/png";
    return {};
}

// A plain file name of the folder: letters, digits, "-", "_" and one "." before a served
// kind. Anything else (slashes, "..", escapes) is simply not found.
bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 64 || ContentType(name).empty())
        return false;
    int dots = 0;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (c == '.')
            ++dots;
        else if (!plain)
            return false;
    }
    // "index.html" passes; "app.min.js" has two dots and fails, and ".css" fails for its leading
    // dot.
    return dots == 1 && name.front() != '.';
}

// Constant time over the expected length, so the answer's timing tells nothing of the token.
bool SameSecret(std::string_view given, std::string_view expected) {
    // A wrong length marks the result at once but the loop still runs in full, with 0 standing in
    // for missing characters. Two empty strings compare equal, so Control has to turn away an
    // empty token before it gets here.
    unsigned char differ = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i)
        differ |= static_cast<unsigned char>((i < given.size() ? given[i] : 0) ^ expected[i]);
    return differ == 0;
}

bool OwnAddress(beast::string_view given, std::uint16_t port, std::string_view scheme) {
    const std::string_view hostAndPort(given.data(), given.size());
    const std::string suffix = ":" + std::to_string(port);
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (hostAndPort == std::string(scheme) + host + suffix)
            return true;
    }
    return false;
}

class WsSession : public Connection, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket&& socket, std::shared_ptr<Shared> shared)
        : ws_(std::move(socket)), shared_(std::move(shared)) {}

    void Start(http::request<http::string_body> request) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(kMaxIncomingMessageBytes);
        ws_.async_accept(request, [self = shared_from_this()](error_code ec) {
            if (ec)
                return self->Close();
            // In both lists on purpose: `connections` lets Stop close it, `sockets` lets Broadcast
            // reach it.
            self->shared_->Track(self);
            self->shared_->sockets.push_back(self);
            // A page that connects between broadcasts gets the current text at once instead of
            // waiting for the next one.
            if (!self->shared_->latest.empty())
                self->Send(self->shared_->latest);
            self->Read();
        });
    }

    void Send(const std::string& text) {
        if (closed_)
            return;
        // A stream allows one write at a time, so a text that arrives meanwhile is parked, and a
        // newer one replaces it. If A is being written when B and C come, the page gets A and then
        // C. That suits texts that each replace the one before, not a sequence in which each must
        // arrive.
        if (writing_) {
            pending_ = text;
            hasPending_ = true;
            return;
        }
        writing_ = true;
        // The write reads from this member until its handler runs, so it must not change while
        // `writing_` is set.
        sending_ = text;
        ws_.text(true);
        ws_.async_write(net::buffer(sending_), [self = shared_from_this()](error_code ec, std::size_t) {
            // Cleared before the parked text is sent; otherwise Send would park it again with no
            // write left to pick it up.
            self->writing_ = false;
            if (ec)
                return self->Close();
            if (self->hasPending_) {
                self->hasPending_ = false;
                std::string next = std::move(self->pending_);
                self->Send(next);
            }
        });
    }

    void Close() override {
        if (closed_)
            return;
        // The guard matters for the count: a failed read and a failed write may both end here, and
        // a second decrement of the unsigned `open` could wrap it. It also turns later Sends into
        // no-ops.
        closed_ = true;
        --shared_->open;
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    // The page says nothing we need; reading keeps pings answered and notices the close.
    void Read() {
        ws_.async_read(in_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec)
                return self->Close();
            // Drops the message just read, so the buffer does not fill up over a long connection.
            self->in_.consume(self->in_.size());
            self->Read();
        });
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<Shared> shared_;
    beast::flat_buffer in_;
    std::string sending_, pending_;
    bool writing_ = false, hasPending_ = false, closed_ = false;
};

class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket&& socket, std::shared_ptr<Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)) {}

    void Start() {
        // A parser serves one message only, which is enough because Respond closes the connection
        // after the answer.
        parser_.emplace();
        parser_->header_limit(8192);
        parser_->body_limit(kMaxRequestBodyBytes);
        stream_.expires_after(kRequestTimeLimit);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->OnRequest(ec); });
    }

private:
    void OnRequest(error_code ec) {
        if (ec)
            return Close();
        http::request<http::string_body> request = parser_->release();
        const std::string target(request.target());
        // The query is cut off, so "/index.html?v=3" finds the same file as "/index.html".
        const std::string path = target.substr(0, target.find('?'));
        // Comes before any routing, so it covers files, /control and the upgrade alike. A request
        // without a Host header is refused too.
        if (!OwnAddress(request[http::field::host], shared_->port, "")) {
            Log::Warning("overlay: refused a request for another host");
            return Respond(http::status::forbidden, "text/plain", "Forbidden\n", request.version());
        }
        if (path == "/control" || path.starts_with("/control/"))
            return Control(request, path);
        if (websocket::is_upgrade(request)) {
            // Browsers send Origin with a WebSocket handshake, so a page from elsewhere shows
            // itself here. Programs that are not browsers may leave it out and are let in.
            const auto origin = request[http::field::origin];
            if (path != "/ws" || (!origin.empty() && !OwnAddress(origin, shared_->port, "http://"))) {
                Log::Warning("overlay: refused a WebSocket from another page");
                return Respond(http::status::forbidden, "text/plain", "Forbidden\n", request.version());
            }
            // Ends the HTTP deadline; WsSession::Start sets the WebSocket's own timeouts.
            stream_.expires_never();
            upgraded_ = true;  // the connection now counts as the WebSocket's
            auto socket = std::make_shared<WsSession>(stream_.release_socket(), shared_);
            socket->Start(std::move(request));
            return;
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return Respond(http::status::method_not_allowed, "text/plain", "Method not allowed\n",
                           request.version());
        // What follows the first slash must be a bare name: "/app.js" gives "app.js", while
        // "/img/a.png" keeps a slash and is not found.
        const std::string name = path == "/" ? "index.html" : path.substr(1);
        std::string body;
        if (!SafeName(name) || !ReadFile(shared_->root / name, body))
            return Respond(http::status::not_found, "text/plain", "Not found\n", request.version());
        Respond(http::status::ok, ContentType(name),
                request.method() == http::verb::head ? "" : std::move(body), request.version());
    }

    void Control(const http::request<http::string_body>& request, const std::string& path) {
        // Without a token or a handler, control calls get the same answer as a missing file.
        if (shared_->controlToken.empty() || !shared_->control)
            return Respond(http::status::not_found, "text/plain", "Not found\n", request.version());
        const auto given = request[http::field::authorization];
        constexpr std::string_view kBearer = "Bearer ";
        const std::string_view header(given.data(), given.size());
        // The token is checked before the method, so a caller without it learns only that it is
        // wrong or missing. The "Bearer " prefix minds case.
        if (!header.starts_with(kBearer) ||
            !SameSecret(header.substr(kBearer.size()), shared_->controlToken)) {
            Log::Warning("overlay: refused a control call without the right token");
            return Respond(http::status::unauthorized, "application/json",
                           "{\"ok\":false,\"answer\":\"wrong or missing token\"}\n", request.version());
        }
        // Not GET: a page elsewhere cannot send one with this header without asking first.
        if (request.method() != http::verb::post)
            return Respond(http::status::method_not_allowed, "application/json",
                           "{\"ok\":false,\"answer\":\"use POST\"}\n", request.version());
        // Nine is the length of "/control/": "/control/pause" gives "pause", and both "/control"
        // and "/control/" give an empty action.
        const std::string action = path.size() > 9 ? path.substr(9) : std::string();
        const OverlayServer::ControlReply reply = shared_->control(action, request.body());
        Respond(static_cast<http::status>(reply.status), "application/json", reply.json + "\n",
                request.version());
    }

    static bool ReadFile(const std::filesystem::path& file, std::string& out) {
        std::error_code ec;
        // A failed size query returns the largest possible value, so the same comparison refuses
        // it.
        if (!std::filesystem::is_regular_file(file, ec) ||
            std::filesystem::file_size(file, ec) > kMaxFileBytes)
            return false;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out = text.str();
        // Tests the input stream, not `text`: copying an empty file sets the fail bit of `text`
        // only, so it is still served, with an empty body.
        return static_cast<bool>(in) || in.eof();
    }

    void Respond(http::status status, const std::string& type, std::string body, unsigned version) {
        // The response is a member because the asynchronous write refers to it until its handler
        // runs.
        response_ = {status, version};
        response_.set(http::field::content_type, type);
        response_.set(http::field::cache_control, "no-store");
        response_.set("X-Content-Type-Options", "nosniff");
        // The page runs only its own files and talks only to this server.
        const std::string port = std::to_string(shared_->port);
        response_.set("Content-Security-Policy",
                      "default-src 'self'; img-src 'self' data:; connect-src 'self' "
                      "ws://127.0.0.1:" +
                          port + " ws://localhost:" + port);
        response_.keep_alive(false);
        response_.body() = std::move(body);
        // Sets the length header from the body, so it must follow the assignment of the body.
        response_.prepare_payload();
        http::async_write(stream_, response_,
                          [self = shared_from_this()](error_code, std::size_t) { self->Close(); });
    }

    void Close() override {
        if (closed_)
            return;
        closed_ = true;
        // After an upgrade the WsSession lowers the count; doing it here as well would free one
        // place too many.
        if (!upgraded_)
            --shared_->open;
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    std::shared_ptr<Shared> shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    bool closed_ = false, upgraded_ = false;
};

}  // namespace

struct OverlayServer::Impl {
    net::io_context io;
    std::optional<tcp::acceptor> acceptor;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    void Accept() {
        acceptor->async_accept([this, shared = shared](error_code ec, tcp::socket socket) {
            // Checked before `this` is used: closing the acceptor also ends up here, and returning
            // breaks the chain of accepts.
            if (shared->stopped)
                return;
            if (!ec) {
                // Page requests and WebSockets count alike. A connection over the limit is closed
                // without an HTTP answer.
                if (shared->open >= shared->maxClients) {
                    error_code ignored;
                    socket.close(ignored);
                } else {
                    CloseOnExec(socket.native_handle());
                    ++shared->open;
                    // The local pointer goes away at the end of this block; from then on the read
                    // begun by Start keeps the session alive.
                    auto session = std::make_shared<HttpSession>(std::move(socket), shared);
                    shared->Track(session);
                    session->Start();
                }
            }
            // Each accept takes a single connection, so the next must be armed here, after a
            // failed one too.
            Accept();
        });
    }
};

OverlayServer::OverlayServer() : impl_(std::make_unique<Impl>()) {}

OverlayServer::~OverlayServer() {
    Stop();
}

bool OverlayServer::Start(const Options& options, std::string* error) {
    // Starting again drops the current server and its connections first, even if the new one then
    // fails to bind.
    Stop();
    error_code ec;
    tcp::acceptor acceptor(impl_->io);
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), options.port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        CloseOnExec(acceptor.native_handle());
    // Must precede bind; it allows the port to be taken again soon after a restart, while old
    // connections still linger in the system.
    if (!ec)
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    impl_->shared->root = options.root;
    impl_->shared->maxClients = options.maxClients;
    impl_->shared->controlToken = options.controlToken;
    // Read back from the socket because port 0 lets the system choose one.
    impl_->shared->port = acceptor.local_endpoint().port();
    // Moved in only once everything has succeeded, since Running judges by the presence of the
    // acceptor.
    impl_->acceptor.emplace(std::move(acceptor));
    impl_->Accept();
    return true;
}

void OverlayServer::Stop() {
    if (!impl_ || !impl_->acceptor)
        return;
    impl_->shared->stopped = true;
    error_code ignored;
    impl_->acceptor->close(ignored);
    // Close touches only the socket and the count, never this list, so walking it here is sound.
    for (const auto& weak : impl_->shared->connections) {
        if (auto connection = weak.lock())
            connection->Close();
    }
    impl_->io.restart();
    impl_->io.poll(ignored);  // lets the closed operations finish and free their sessions
    // Whatever is still queued goes with its context.
    std::string latest = std::move(impl_->shared->latest);
    ControlHandler control = std::move(impl_->shared->control);
    // The last text and the handler outlive the restart; the token, folder and limits do not and
    // come from the next Start.
    impl_ = std::make_unique<Impl>();
    impl_->shared->latest = std::move(latest);
    impl_->shared->control = std::move(control);
}

void OverlayServer::SetControlHandler(ControlHandler handler) {
    // Looked up anew for each control call, so it may be set before Start or replaced while
    // running. An empty one turns control off.
    impl_->shared->control = std::move(handler);
}

bool OverlayServer::Running() const {
    return impl_ && impl_->acceptor.has_value();
}

std::uint16_t OverlayServer::Port() const {
    return Running() ? impl_->shared->port : 0;
}

void OverlayServer::Broadcast(std::string text) {
    Shared& shared = *impl_->shared;
    // Stored even when nobody is connected or the server is not running; later pages get it on
    // connecting.
    shared.latest = std::move(text);
    std::erase_if(shared.sockets, [](const std::weak_ptr<WsSession>& weak) { return weak.expired(); });
    for (const auto& weak : shared.sockets) {
        if (auto socket = weak.lock())
            socket->Send(shared.latest);
    }
}

const std::string& OverlayServer::Latest() const {
    return impl_->shared->latest;
}

// Counts WebSocket pages only. A closed one still counts until its last handler has run and freed
// it.
std::size_t OverlayServer::ClientCount() const {
    std::size_t n = 0;
    for (const auto& weak : impl_->shared->sockets)
        n += !weak.expired();
    return n;
}

void OverlayServer::Poll() {
    if (!Running())
        return;
    error_code ignored;
    // A context that ran out of work stays stopped, and poll would then return without running
    // anything. The poll itself does not wait; it runs only the handlers that are ready.
    impl_->io.restart();
    impl_->io.poll(ignored);
}

}  // namespace halvory
