/*
 * Carries one line-based connection on an asio loop, plain or through TLS. Connecting runs as a
 * chain of callbacks: resolve, connect, handshake if TLS is used, then the open report; one timer
 * covers the chain, and a failure in it closes the socket before the caller hears of it. Once
 * open, one read at a time cuts incoming bytes into queued lines, and one write at a time drains
 * the outgoing queue. Callbacks check the shared state first, since a close may have happened
 * while they were pending.
 */
#include "platform/net/TcpLineClient.h"
#include "platform/net/TlsContexts.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <deque>
#include <optional>
#include <utility>

#include "platform/log/Log.h"
#include "platform/net/AsioLoop.h"

namespace halvory {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

// Connection state kept apart from the client object. Pending callbacks hold a shared_ptr to it,
// so it outlives a destroyed client until the last of them has run.
struct TcpLineClient::Impl : std::enable_shared_from_this<Impl> {
    Impl(TcpLineOptions opts, AsioLoop& loop)
        : options(std::move(opts)),
          context(loop.context()),
          resolver(context),
          timer(context),
          plain(context) {}

    TcpLineOptions options;
    asio::io_context& context;
    tcp::resolver resolver;
    asio::steady_timer timer;
    tcp::socket plain;
    std::shared_ptr<ssl::context> tlsContext;
    // Wraps `plain` by reference, so it is declared after it and destroyed before it. Null means
    // the connection is not TLS.
    std::unique_ptr<ssl::stream<tcp::socket&>> tls;

    State state = State::Idle;
    std::string host;
    int port = 0;
    // Emptied before it is called or when the client closes, so it runs at most once.
    ConnectHandler done;
    std::string closeReason;
    Failure failure = Failure::None;

    std::array<char, 64 * 1024> buffer{};
    // Start of a line whose "\n" has not arrived yet; at most `maxLineBytes` long.
    std::string partial;
    // True while the rest of an overlong line is being skipped, up to its "\n".
    bool discarding = false;
    std::deque<std::string> lines;
    bool reading = false;
    bool paused = false;

    // The front entry is the one being written and stays here until its write completes.
    std::deque<std::string> outgoing;
    bool writing = false;

    std::uint64_t dropped = 0;
    std::uint64_t received = 0;

    std::string Where() const { return host + ":" + std::to_string(port); }

    // Starts the timer and the first step of the chain. The timer is not restarted by later steps,
    // so a slow lookup leaves less time for the handshake.
    void Connect() {
        state = State::Connecting;
        auto self = shared_from_this();
        timer.expires_after(options.connectTimeout);
        timer.async_wait([self](const error_code& ec) {
            // Cancelling gives an error code, but a timer that expired just before the cancel
            // still arrives without one; the state check keeps it from failing a connection that
            // is already open.
            if (!ec && self->state == State::Connecting)
                self->Fail(
                    "no connection within " + std::to_string(self->options.connectTimeout.count()) + " ms",
                    Failure::TimedOut);
        });
        resolver.async_resolve(host, std::to_string(port),
                               [self](const error_code& ec, const tcp::resolver::results_type& results) {
                                   // The timeout or a close may have ended the attempt during the
                                   // lookup.
                                   if (self->state != State::Connecting)
                                       return;
                                   if (ec) {
                                       self->Fail("could not resolve the host: " + ec.message(),
                                                  Failure::Unreachable);
                                       return;
                                   }
                                   self->ConnectTo(results);
                               });
    }

    void ConnectTo(const tcp::resolver::results_type& results) {
        auto self = shared_from_this();
        // Tries the resolved endpoints in turn until one accepts; `ec` is then the outcome of the
        // whole series.
        asio::async_connect(plain, results, [self](const error_code& ec, const tcp::endpoint&) {
            if (self->state != State::Connecting)
                return;
            if (ec) {
                const bool unreachable =
                    ec == asio::error::connection_refused || ec == asio::error::network_unreachable ||
                    ec == asio::error::host_unreachable || ec == asio::error::network_down;
                self->Fail(ec.message(), unreachable ? Failure::Unreachable : Failure::Other);
                return;
            }
            error_code ignored;
            // Sends short lines at once instead of letting TCP gather them. A failure here only
            // costs latency, so it is ignored.
            self->plain.set_option(tcp::no_delay(true), ignored);
            if (self->tls)
                self->Handshake();
            else
                self->Opened();
        });
    }

    // Builds the TLS stream before any network work. On false, `why` holds the reason, and
    // `failure` stays None unless the authorities were the problem; the caller turns None into
    // Other.
    bool PrepareTls(std::string& why) {
        try {
            std::string unreadable;
            tlsContext = TlsClientContext(options.caFile, unreadable);
            if (!tlsContext) {
                why = "TLS could not be prepared: " + unreadable;
                failure = Failure::Certificate;  // an unreadable authorities file
                return false;
            }
            tls = std::make_unique<ssl::stream<tcp::socket&>>(plain, *tlsContext);
            // Checks the certificate against the name the caller asked for, not the address it
            // resolved to.
            tls->set_verify_callback(ssl::host_name_verification(host));
            // The server's name for virtual hosting (SNI).
            if (!SSL_set_tlsext_host_name(tls->native_handle(), host.c_str())) {
                why = "the TLS server name could not be set";
                return false;
            }
        } catch (const boost::system::system_error& e) {
            why = std::string("TLS could not be prepared: ") + e.what();
            failure = Failure::Certificate;  // an unreadable authorities file
            return false;
        }
        return true;
    }

    // Last step of a TLS connection; its handler applies the same state check as the earlier
    // steps.
    void Handshake() {
        auto self = shared_from_this();
        tls->async_handshake(ssl::stream_base::client, [self](const error_code& ec) {
            if (self->state != State::Connecting)
                return;
            if (ec) {
                // A certificate that fails its check is told apart from a broken handshake.
                const bool certificate = ec.category() == asio::error::get_ssl_category() &&
                                         ERR_GET_REASON(ec.value()) == SSL_R_CERTIFICATE_VERIFY_FAILED;
                self->Fail("TLS handshake failed: " + ec.message(),
                           certificate ? Failure::Certificate : Failure::Other);
                return;
            }
            self->Opened();
        });
    }

    void Opened() {
        timer.cancel();
        state = State::Open;
        Report(true, {});
        // The handler may have closed or destroyed the client, in which case nothing may be read
        // any more.
        if (state == State::Open)
            StartRead();
    }

    void Report(bool ok, const std::string& why) {
        // Moved to a local first: the handler may destroy the client, which clears `done` while
        // the function is still running.
        if (ConnectHandler handler = std::exchange(done, nullptr))
            handler(ok, why);
    }

    // Closes before reporting, so a handler that asks for the state, reason or failure kind
    // already sees the final values.
    void Fail(const std::string& why, Failure kind = Failure::Other) {
        failure = kind;
        Shut(why);
        Report(false, why);
    }

    // Ends the connection; lines already received stay.
    void Shut(const std::string& why) {
        // The first reason wins: closing after a failure leaves the failure's text in place.
        if (state == State::Closed)
            return;
        state = State::Closed;
        closeReason = why;
        error_code ignored;
        timer.cancel();
        resolver.cancel();
        // Errors are ignored because the socket may not be connected yet. Closing makes pending
        // operations complete with an error, and their handlers stop at the state check.
        plain.shutdown(tcp::socket::shutdown_both, ignored);
        plain.close(ignored);
        outgoing.clear();
    }

    // Keeps one read in flight at most, since all reads share `buffer`. Calling it while reading,
    // paused or not open does nothing.
    void StartRead() {
        if (reading || paused || state != State::Open)
            return;
        reading = true;
        auto self = shared_from_this();
        auto handler = [self](const error_code& ec, std::size_t bytes) {
            self->reading = false;
            if (self->state != State::Open)
                return;
            // Bytes are taken before the error is looked at, so lines that came together with the
            // end of the stream are still queued.
            if (bytes > 0)
                self->Take(std::string_view(self->buffer.data(), bytes));
            if (ec) {
                self->Shut(ec == asio::error::eof ? std::string("closed by the server") : ec.message());
                return;
            }
            // Checked once per read, so the queue can pass the limit by the lines of one block. No
            // new read starts until ReadLine clears the pause.
            if (self->lines.size() >= self->options.maxWaitingLines)
                self->paused = true;
            else
                self->StartRead();
        };
        if (tls)
            tls->async_read_some(asio::buffer(buffer), handler);
        else
            plain.async_read_some(asio::buffer(buffer), handler);
    }

    // Splits a block at each "\n" and joins pieces across reads: "ab" then "c\nd" queues "abc" and
    // keeps "d" in `partial`.
    void Take(std::string_view data) {
        received += data.size();
        while (!data.empty()) {
            const std::size_t end = data.find('\n');
            const std::string_view piece = data.substr(0, end);
            if (!discarding) {
                // Tested before appending, so the limit bounds memory too. With a limit of 16384,
                // 16000 bytes held and a piece of 500 make 16500, and the line is dropped. A
                // trailing "\r" counts as well.
                if (partial.size() + piece.size() > options.maxLineBytes) {
                    discarding = true;
                    ++dropped;
                    partial.clear();
                    partial.shrink_to_fit();
                    Log::Warning("dropped a line of more than " + std::to_string(options.maxLineBytes) +
                                 " bytes from " + Where());
                } else {
                    partial.append(piece);
                }
            }
            if (end == std::string_view::npos)
                return;
            if (!discarding) {
                // Looks at the joined line, not the piece, because "\r" and "\n" may arrive in
                // different reads.
                if (!partial.empty() && partial.back() == '\r')
                    partial.pop_back();
                lines.push_back(std::move(partial));
                // A moved-from string has unspecified content; the next line must start empty.
                partial.clear();
            }
            // The "\n" just found ends the overlong line, so the next one is kept again.
            discarding = false;
            data.remove_prefix(end + 1);
        }
    }

    void Write(std::string line) {
        outgoing.push_back(std::move(line));
        if (!writing)
            WriteNext();
    }

    // Writes the front entry and calls itself from the completion until the queue is empty.
    // Overlapping writes could mix the bytes of two lines, hence the `writing` flag.
    void WriteNext() {
        if (outgoing.empty() || state != State::Open) {
            writing = false;
            return;
        }
        writing = true;
        auto self = shared_from_this();
        auto handler = [self](const error_code& ec, std::size_t) {
            if (self->state != State::Open) {
                self->writing = false;
                return;
            }
            if (ec) {
                self->writing = false;
                self->Shut("could not write: " + ec.message());
                return;
            }
            // Removed only now, because the write refers to the string's own memory. Adding
            // entries at the back of a deque does not move the front one.
            self->outgoing.pop_front();
            self->WriteNext();
        };
        if (tls)
            asio::async_write(*tls, asio::buffer(outgoing.front()), handler);
        else
            asio::async_write(plain, asio::buffer(outgoing.front()), handler);
    }
};

TcpLineClient::TcpLineClient(TcpLineOptions options)
    : TcpLineClient(std::move(options), AsioLoop::Shared()) {}

TcpLineClient::TcpLineClient(TcpLineOptions options, AsioLoop& loop)
    : impl_(std::make_shared<Impl>(std::move(options), loop)) {
    loop.AttachToCurrentFrame();
}

TcpLineClient::~TcpLineClient() {
    // Cleared before closing, so a destroyed client never calls back into its owner.
    impl_->done = nullptr;
    impl_->Shut("closed by us");
}

void TcpLineClient::Connect(std::string host, int port, bool tls, ConnectHandler done) {
    Impl& impl = *impl_;
    if (impl.state != State::Idle) {
        // Reported from the loop like any other outcome, never from inside this call.
        asio::post(impl.context, [done = std::move(done)] {
            if (done)
                done(false, "this client was already used");
        });
        return;
    }
    impl.host = std::move(host);
    impl.port = port;
    impl.done = std::move(done);
    std::string why;
    if (port <= 0 || port > 65535)
        why = "bad port " + std::to_string(port);
    else if (tls && !impl.PrepareTls(why))
        impl.tls.reset();
    // Bad arguments and TLS setup errors take the same route as network failures. Connecting is
    // set so that a Close before the posted call runs turns it into a no-op.
    if (!why.empty()) {
        impl.state = State::Connecting;
        asio::post(impl.context, [self = impl_, why, kind = impl.failure] {
            if (self->state == State::Connecting)
                self->Fail(why, kind == Failure::None ? Failure::Other : kind);
        });
        return;
    }
    impl.Connect();
}

TcpLineClient::State TcpLineClient::state() const {
    return impl_->state;
}

const std::string& TcpLineClient::closeReason() const {
    return impl_->closeReason;
}

TcpLineClient::Failure TcpLineClient::failure() const {
    return impl_->failure;
}

std::size_t TcpLineClient::WaitingLines() const {
    return impl_->lines.size();
}

// Also restarts a paused read once the queue is down to half the limit: with 50000, at 25000
// lines. The gap keeps reading from stopping and starting around a single value.
bool TcpLineClient::ReadLine(std::string& line) {
    Impl& impl = *impl_;
    if (impl.lines.empty())
        return false;
    line = std::move(impl.lines.front());
    impl.lines.pop_front();
    if (impl.paused && impl.lines.size() <= impl.options.maxWaitingLines / 2) {
        impl.paused = false;
        impl.StartRead();
    }
    return true;
}

void TcpLineClient::WriteLine(std::string_view line) {
    if (impl_->state != State::Open)
        return;
    // Without a line break `cut` is npos and the whole text is taken; an empty line still sends
    // "\r\n".
    const std::size_t cut = line.find_first_of("\r\n");
    std::string out(line.substr(0, cut));
    out += "\r\n";
    impl_->Write(std::move(out));
}

void TcpLineClient::Close() {
    impl_->done = nullptr;
    impl_->Shut("closed by us");
}

std::uint64_t TcpLineClient::droppedLines() const {
    return impl_->dropped;
}

std::uint64_t TcpLineClient::bytesReceived() const {
    return impl_->received;
}

}  // namespace halvory
