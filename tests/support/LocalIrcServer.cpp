#include "support/LocalIrcServer.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <utility>

namespace halvory::test {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, and its key, as PEM.
bool MakeCertificate(std::string& certPem, std::string& keyPem) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        return false;
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that may carry the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from one hour ago, which tolerates a small clock difference, until 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, so a client that verifies the chain has to load this
    // very certificate as its authority.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that connects by address compares it with the IP entry, not with the DNS one.
    // CA:TRUE and keyCertSign let the certificate act as the authority for itself.
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
    };
    bool ok = true;
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so the extension is freed here whether or not it was added;
        // freeing null does nothing.
        ok = ok && ext && X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions, so signing has to come after the last change
    // to them.
    ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    auto toPem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The pointer leads into the BIO's own memory, so the text is copied out before the BIO is
        // freed.
        std::string out(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return out;
    };
    if (ok) {
        certPem = toPem([&](BIO* bio) { PEM_write_bio_X509(bio, cert); });
        keyPem = toPem(
            [&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// Gives what follows the command and one space: "NICK anna" with "NICK" gives "anna". The match is
// case-sensitive and must be at the start of the line. Empty means either another command or no
// argument, and callers treat both alike.
std::string FieldAfter(const std::string& line, const std::string& command) {
    if (line.rfind(command + " ", 0) != 0)
        return {};
    return line.substr(command.size() + 1);
}

}  // namespace

// Held by shared_ptr because the thread and the pending handlers keep it alive independently of
// the LocalIrcServer object.
struct LocalIrcServer::Impl : std::enable_shared_from_this<Impl> {
    // One accepted connection. Its pending handlers hold a shared_ptr to it, so it outlives its
    // removal from the list until the last of them has run. The owner is a plain reference, kept
    // valid by the thread that runs the context and holds the Impl.
    struct Session : std::enable_shared_from_this<Session> {
        Session(Impl& server, tcp::socket socket) : owner(server), plain(std::move(socket)) {}
        Impl& owner;
        tcp::socket plain;
        // Null on a plain server. It works on the socket above by reference, so it must be
        // declared after it, to be destroyed first.
        std::unique_ptr<ssl::stream<tcp::socket&>> tls;
        std::array<char, 16 * 1024> buffer{};
        // Bytes received after the last newline, waiting for the rest of their line.
        std::string partial;
        // The front element is the one being written. Adding to the back of a deque does not move
        // its elements, so the buffer given to asio stays valid while more is queued.
        std::deque<std::string> outgoing;
        bool writing = false;
        bool open = true;
        // Neither reads nor writes any more but keeps the socket open, so the client sees a
        // connection that has gone quiet.
        bool frozen = false;
        bool closeWhenWritten = false;
        Greeting greeting = Greeting::Welcome;  // the server's when it was accepted
        // Capabilities the client asked for; they decide which replies it gets and whether those
        // carry tags.
        bool tags = false;
        bool commands = false;
        std::string nick;
        // The channel whose join was last answered with success, with its '#'; empty until then. A
        // later join replaces it.
        std::string channel;

        template <class Fn>
        void ReadSome(Fn fn) {
            if (tls)
                tls->async_read_some(asio::buffer(buffer), fn);
            else
                plain.async_read_some(asio::buffer(buffer), fn);
        }

        // Keeps one read pending at a time: the handler takes the lines out and calls this again,
        // until the session is closed or frozen.
        void Read() {
            if (!open || frozen)
                return;
            auto self = shared_from_this();
            ReadSome([self](const error_code& ec, std::size_t n) {
                // The state may have changed while the read was pending. Bytes that arrive after a
                // freeze are dropped here without being recorded.
                if (!self->open || self->frozen)
                    return;
                if (ec) {
                    self->Close();
                    return;
                }
                self->partial.append(self->buffer.data(), n);
                std::size_t at;
                // A read can end anywhere: "NICK a\r\nJOIN #" gives the line "NICK a" and leaves
                // "JOIN #" for the next read. The state is tested again for each line because
                // handling one can close the session.
                while (self->open && !self->frozen && (at = self->partial.find('\n')) != std::string::npos) {
                    std::string line = self->partial.substr(0, at);
                    self->partial.erase(0, at + 1);
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    self->owner.OnLine(*self, line);
                }
                self->Read();
            });
        }

        void Send(std::string bytes) {
            if (!open || frozen)
                return;
            outgoing.push_back(std::move(bytes));
            // With a write under way, its completion handler picks up the new bytes; starting a
            // second one here could interleave the two on the stream.
            if (!writing)
                WriteNext();
        }

        void WriteNext() {
            if (outgoing.empty() || !open || frozen) {
                writing = false;
                // The flag is looked at only when the queue runs empty, so whoever sets it must
                // have something queued or being written.
                if (closeWhenWritten && outgoing.empty())
                    Close();
                return;
            }
            writing = true;
            auto self = shared_from_this();
            auto done = [self](const error_code& ec, std::size_t) {
                if (ec) {
                    self->writing = false;
                    self->Close();
                    return;
                }
                // Removed only now because the write was reading from this string.
                self->outgoing.pop_front();
                self->WriteNext();
            };
            if (tls)
                asio::async_write(*tls, asio::buffer(outgoing.front()), done);
            else
                asio::async_write(plain, asio::buffer(outgoing.front()), done);
        }

        // Can be called repeatedly. Closing the socket makes pending reads and writes finish with
        // an error, and their handlers then let go of the session. No TLS closing message is sent
        // first. It ends in Changed, which locks the mutex, so the caller must not hold it.
        void Close() {
            if (!open)
                return;
            open = false;
            error_code ignored;
            plain.close(ignored);
            owner.Changed();
        }

        void Reset() {
            error_code ignored;
            // Lingering for zero seconds makes the close send a TCP reset and discard unsent data,
            // instead of ending the stream in order.
            plain.set_option(asio::socket_base::linger(true, 0), ignored);
            Close();
        }
    };

    asio::io_context context;
    // Keeps run() from returning while nothing is pending; Stop releases it.
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(context)};
    tcp::acceptor acceptor{context};
    std::unique_ptr<ssl::context> tlsContext;
    // Closed sessions stay in the list until Stop, so each loop over it tests whether a session is
    // open.
    std::vector<std::shared_ptr<Session>> sessions;
    // Copied into each session when it is accepted, so a change applies to later connections only.
    Greeting greeting = Greeting::Welcome;
    bool answerPings = true;
    // Keys have no '#'; KindOf removes it from the client's name before looking, so "#anna" is
    // found as "anna".
    std::map<std::string, ChannelKind> channels;
    ChannelKind unlisted = ChannelKind::Live;
    std::chrono::milliseconds joinDelay{0};

    ChannelKind KindOf(const std::string& channel) const {
        const auto found = channels.find(channel.substr(channel.starts_with('#') ? 1 : 0));
        return found == channels.end() ? unlisted : found->second;
    }

    // A line as this session gets it: tags only when it asked for them.
    static std::string ForSession(const Session& s, const std::string& tags, const std::string& rest) {
        return (s.tags && !tags.empty() ? "@" + tags + " " : std::string()) + rest + "\r\n";
    }

    // Guards the fields from here to floodDone. The other state belongs to the context's thread.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> received;
    std::vector<std::string> joins;  // of sessions still open
    int connections = 0;
    // True from the beginning, so waiting without having started a flood returns at once.
    bool floodDone = true;

    // Rebuilds the joins from the sessions rather than editing them, so a closed or frozen session
    // drops out by itself. Must run on the context's thread, since it walks the sessions, and
    // without the mutex held.
    void Changed() {
        std::lock_guard lock(mutex);
        joins.clear();
        for (const auto& s : sessions) {
            if (s->open && !s->frozen && !s->channel.empty())
                joins.push_back(s->channel);
        }
        changed.notify_all();
    }

    void Accept() {
        auto self = shared_from_this();
        acceptor.async_accept([self](const error_code& ec, tcp::socket socket) {
            // Closing the acceptor ends up here; with no new accept started, the chain stops.
            if (ec)
                return;
            auto session = std::make_shared<Session>(*self, std::move(socket));
            session->greeting = self->greeting;
            self->sessions.push_back(session);
            {
                std::lock_guard lock(self->mutex);
                // Counted when the TCP connection is accepted, before any TLS handshake, so a
                // client that fails the handshake counts too.
                ++self->connections;
                self->changed.notify_all();
            }
            if (self->tlsContext) {
                session->tls = std::make_unique<ssl::stream<tcp::socket&>>(session->plain, *self->tlsContext);
                session->tls->async_handshake(ssl::stream_base::server,
                                              [self, session](const error_code& hec) {
                                                  if (hec) {
                                                      session->Close();
                                                      return;
                                                  }
                                                  self->Begin(*session);
                                              });
            } else {
                self->Begin(*session);
            }
            // Does not wait for the handshake, so a client that stalls in it cannot hold up the
            // next one.
            self->Accept();
        });
    }

    // Nothing is sent first: the server speaks only once the client has sent a line.
    void Begin(Session& session) { session.Read(); }

    void OnLine(Session& session, const std::string& line) {
        {
            std::lock_guard lock(mutex);
            // Recorded before the greeting is looked at, so lines sent to a silent or closing
            // server can be waited for as well.
            received.push_back(line);
            changed.notify_all();
        }
        const Greeting greeting = session.greeting;
        if (greeting == Greeting::Silent)
            return;
        // The reset comes with the client's first full line, not with the connection itself.
        if (greeting == Greeting::CloseAtOnce) {
            session.Reset();
            return;
        }
        if (std::string nick = FieldAfter(line, "NICK"); !nick.empty()) {
            session.nick = nick;
            if (greeting == Greeting::FailureNotice) {
                session.Send(":tmi.twitch.tv NOTICE * :Login authentication failed\r\n");
                auto keep = session.shared_from_this();
                // Posted so that Read's loop first finishes with the lines it already has; the
                // captured pointer keeps the session alive until then.
                asio::post(context, [keep] { keep->Close(); });
                return;
            }
            // Shared middle of the numeric replies: for "anna" the first becomes ":tmi.twitch.tv
            // 001 anna :Welcome, GLHF!".
            const std::string n = " " + nick + " :";
            session.Send(":tmi.twitch.tv 001" + n + "Welcome, GLHF!\r\n:tmi.twitch.tv 002" + n +
                         "Your host is tmi.twitch.tv\r\n:tmi.twitch.tv 003" + n +
                         "This server is rather new\r\n:tmi.twitch.tv 004" + n + "-\r\n:tmi.twitch.tv 375" +
                         n + "-\r\n:tmi.twitch.tv 372" + n +
                         "You are in a maze of twisty passages.\r\n:tmi.twitch.tv 376" + n + ">\r\n");
        } else if (line.rfind("CAP REQ ", 0) == 0) {
            // Skips the 8 characters of "CAP REQ ". A leading colon stays in, so the ACK repeats
            // the list just as it was sent.
            const std::string asked = line.substr(8);
            // Combined with the earlier value, so capabilities asked for in separate requests add
            // up.
            session.tags = session.tags || asked.find("twitch.tv/tags") != std::string::npos;
            session.commands = session.commands || asked.find("twitch.tv/commands") != std::string::npos;
            session.Send(":tmi.twitch.tv CAP * ACK " + asked + "\r\n");
        } else if (std::string channel = FieldAfter(line, "JOIN"); !channel.empty()) {
            if (joinDelay.count() > 0) {
                auto timer = std::make_shared<asio::steady_timer>(context, joinDelay);
                auto keep = session.shared_from_this();
                // The handler holds the timer because destroying it would cancel the wait. A
                // pending delay also keeps run() going, so Stop returns only once it has elapsed.
                timer->async_wait([self = shared_from_this(), timer, keep, channel](const error_code& ec) {
                    if (!ec && keep->open)
                        self->AnswerJoin(*keep, channel);
                });
                return;
            }
            AnswerJoin(session, channel);
        } else if (line.rfind("PING", 0) == 0 && answerPings) {
            session.Send("PONG :tmi.twitch.tv\r\n");
        }
    }

    // Only a live channel is stored in the session and counted as joined; for the other kinds the
    // session's channel stays as it was.
    void AnswerJoin(Session& session, const std::string& channel) {
        {
            const std::string& n = session.nick;
            switch (KindOf(channel)) {
                case ChannelKind::Unknown:
                    // The real service takes the JOIN and never says a word about it.
                    return;
                case ChannelKind::Suspended:
                    // Without the commands capability the client hears nothing, just as for an
                    // unknown channel.
                    if (session.commands)
                        session.Send(ForSession(
                            session, "msg-id=msg_channel_suspended",
                            ":tmi.twitch.tv NOTICE " + channel + " :This channel has been suspended."));
                    return;
                case ChannelKind::Banned:
                    if (session.commands)
                        session.Send(ForSession(session, "msg-id=msg_banned",
                                                ":tmi.twitch.tv NOTICE " + channel +
                                                    " :You are permanently banned from talking in " +
                                                    channel.substr(1) + "."));
                    return;
                case ChannelKind::Live:
                    break;
            }
            session.channel = channel;
            session.Send(":" + n + "!" + n + "@" + n + ".tmi.twitch.tv JOIN " + channel + "\r\n:" + n +
                         ".tmi.twitch.tv 353 " + n + " = " + channel + " :" + n + "\r\n:" + n +
                         ".tmi.twitch.tv 366 " + n + " " + channel + " :End of /NAMES list\r\n");
            if (session.commands) {
                session.Send(ForSession(session, "badge-info=;badges=;color=;display-name=" + n + ";mod=0",
                                        ":tmi.twitch.tv USERSTATE " + channel));
                session.Send(ForSession(session,
                                        "emote-only=0;followers-only=-1;r9k=0;room-id=1;slow=0;subs-only=0",
                                        ":tmi.twitch.tv ROOMSTATE " + channel));
            }
            // Comes after the replies are queued, so anything a test sends once WaitForJoin
            // returns follows them on the connection.
            Changed();
        }
    }

    template <class Fn>
    void ForOpen(Fn fn) {
        // The callback must not add or remove sessions, as that would invalidate this loop.
        for (const auto& s : sessions) {
            if (s->open && !s->frozen)
                fn(*s);
        }
    }

    // Paced flood: a batch every 10 ms.
    void FloodTick(std::shared_ptr<asio::steady_timer> timer, int next, int count, int perSecond,
                   std::chrono::steady_clock::time_point start) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counts from the start time, not from the previous tick, so a late tick catches up. At
        // 200 lines a second, 0.5 s in, 100 + 1 = 101 lines are due; the extra one makes the first
        // tick send at once. The total never passes count.
        const int due = std::min(count, static_cast<int>(elapsed * perSecond) + 1);
        std::string batch;
        for (; next < due; ++next)
            batch += FloodLine(next);
        // The line numbers advance even when no session has joined, so a client that joins midway
        // misses the earlier ones.
        if (!batch.empty())
            ForOpen([&](Session& s) {
                if (!s.channel.empty())
                    s.Send(batch);
            });
        // Stopping has to end the flood too, or the timer would be set again and again and run()
        // would not return. Either way the waiting test is woken.
        if (next >= count || stopping) {
            std::lock_guard lock(mutex);
            floodDone = true;
            changed.notify_all();
            return;
        }
        timer->expires_after(std::chrono::milliseconds(10));
        auto self = shared_from_this();
        timer->async_wait([self, timer, next, count, perSecond, start](const error_code& ec) {
            if (!ec)
                self->FloodTick(timer, next, count, perSecond, start);
        });
    }

    // How many viewer names the lines rotate through; zero or less gives each line a viewer of its
    // own.
    int floodViewers = 0;
    bool stopping = false;

    std::string FloodLine(int i) {
        const int v = floodViewers > 0 ? i % floodViewers : i;
        std::string channel = "#flood";
        // The last open session with a channel decides the name; "#flood" is used when there is
        // none.
        for (const auto& s : sessions) {
            if (s->open && !s->channel.empty())
                channel = s->channel;
        }
        return FloodPrivmsg(channel, v, i);
    }

    std::string FloodPrivmsg(const std::string& channel, int v, int i) {
        return PrivmsgLine(channel, "viewer" + std::to_string(v), "line " + std::to_string(i),
                           "badge-info=;badges=subscriber/3;color=#1E90FF;display-name=Viewer" +
                               std::to_string(v) +
                               ";emotes=;first-msg=0;mod=0;room-id=1;subscriber=1;turbo=0;user-type=") +
               "\r\n";
    }
};

LocalIrcServer::LocalIrcServer() : LocalIrcServer(Options{}) {}

LocalIrcServer::LocalIrcServer(Options options) : options_(options), impl_(std::make_shared<Impl>()) {}

// A thread that is still joinable when destroyed would end the program.
LocalIrcServer::~LocalIrcServer() {
    Stop();
}

// Returns false when the certificate cannot be made or the port cannot be opened; only the socket
// steps fill startError_.
bool LocalIrcServer::Start() {
    if (options_.tls) {
        std::string cert, key;
        if (!MakeCertificate(cert, key))
            return false;
        // Written out so a client can be pointed at it as its authority; each start with TLS makes
        // a new one.
        std::ofstream(caFile()) << cert;
        impl_->tlsContext = std::make_unique<ssl::context>(ssl::context::tls_server);
        impl_->tlsContext->use_certificate(asio::buffer(cert), ssl::context::pem);
        impl_->tlsContext->use_private_key(asio::buffer(key), ssl::context::pem);
    }
    error_code ec;
    // Port 0 lets the system choose, which is why the real port is read back from the socket
    // further down.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(options_.port));
    impl_->acceptor.open(endpoint.protocol(), ec);
    // Not handed to a game the test starts later: its copy would keep the port listening, and a
    // restart of this server on the port could not bind it.
    if (!ec)
        ::fcntl(impl_->acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
    // Must be set before the bind to have effect. It lets the port be bound again while old
    // connections on it are still in TIME_WAIT.
    if (!ec)
        impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        impl_->acceptor.bind(endpoint, ec);
    if (!ec)
        impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        startError_ = ec.message();
        return false;
    }
    port_ = impl_->acceptor.local_endpoint().port();
    // The first accept is queued before the thread exists, so nothing else can touch the Impl
    // during the setup.
    impl_->Accept();
    thread_ = std::thread([impl = impl_] { impl->context.run(); });
    return true;
}

// Does nothing if the server never started or has already stopped. Must be called from another
// thread than the server's own, since it joins that one.
void LocalIrcServer::Stop() {
    if (!thread_.joinable())
        return;
    asio::post(impl_->context, [impl = impl_] {
        error_code ignored;
        impl->acceptor.close(ignored);
        for (const auto& s : impl->sessions)
            s->Close();
        // Cleared after the loop, because each Close walks this same list through Changed.
        impl->sessions.clear();
        impl->stopping = true;
        // No stop(): the aborted handlers still run, so none is left holding the server.
        impl->work.reset();
    });
    thread_.join();
}

// For example "6667/plain", or "6667/tls" with TLS.
std::string LocalIrcServer::PortEntry() const {
    return std::to_string(port_) + (options_.tls ? "/tls" : "/plain");
}

std::filesystem::path LocalIrcServer::caFile() const {
    return dir_ / "irc-cert.pem";
}

// Like the other setters, this may be called before Start: the change waits in the context until
// the thread runs.
void LocalIrcServer::SetGreeting(Greeting greeting) {
    asio::post(impl_->context, [impl = impl_, greeting] { impl->greeting = greeting; });
}

void LocalIrcServer::SetAnswerPings(bool answer) {
    asio::post(impl_->context, [impl = impl_, answer] { impl->answerPings = answer; });
}

// The name is given without '#'. Setting it again replaces the earlier kind.
void LocalIrcServer::SetChannel(const std::string& name, ChannelKind kind) {
    asio::post(impl_->context, [impl = impl_, name, kind] { impl->channels[name] = kind; });
}

void LocalIrcServer::SetUnlistedChannels(ChannelKind kind) {
    asio::post(impl_->context, [impl = impl_, kind] { impl->unlisted = kind; });
}

// Read when a JOIN arrives, so joins already waiting keep their old delay.
void LocalIrcServer::SetJoinDelay(std::chrono::milliseconds delay) {
    asio::post(impl_->context, [impl = impl_, delay] { impl->joinDelay = delay; });
}

void LocalIrcServer::SendReconnect() {
    asio::post(impl_->context, [impl = impl_] {
        impl->ForOpen([](Impl::Session& s) {
            // Clients without the commands capability get no notice and stay connected.
            if (!s.commands)
                return;
            s.Send(":tmi.twitch.tv RECONNECT\r\n");
            // Setting this after Send is in time: the write's completion handler runs on this same
            // thread, so not before this handler returns.
            s.closeWhenWritten = true;
        });
    });
}

int LocalIrcServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connections;
}

// A copy of the lines from all connections, in the order they arrived.
std::vector<std::string> LocalIrcServer::Received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

// The name must match what the client sent, '#' included. It looks at the present state, so it
// returns at once if a session is in the channel and does not count one that has since closed.
bool LocalIrcServer::WaitForJoin(const std::string& channel, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] {
        for (const auto& j : impl_->joins) {
            if (j == channel)
                return true;
        }
        return false;
    });
}

// Searches everything received so far, so a line that came before the call counts. The match
// function runs with the mutex held and must not call back into methods that lock it, such as
// Received.
bool LocalIrcServer::WaitForReceived(const std::function<bool(const std::string&)>& match,
                                     std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] {
        for (const auto& line : impl_->received) {
            if (match(line))
                return true;
        }
        return false;
    });
}

// Counts connections since the start, closed ones included, so a reconnect can be awaited by
// asking for one more.
bool LocalIrcServer::WaitForConnections(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->connections >= count; });
}

std::string LocalIrcServer::PrivmsgLine(const std::string& channel, const std::string& viewer,
                                        const std::string& text, const std::string& tags) {
    std::string line = tags.empty() ? std::string() : "@" + tags + " ";
    return line + ":" + viewer + "!" + viewer + "@" + viewer + ".tmi.twitch.tv PRIVMSG " + channel + " :" +
           text;
}

void LocalIrcServer::SendPrivmsg(const std::string& viewer, const std::string& text,
                                 const std::string& tags) {
    asio::post(impl_->context, [impl = impl_, viewer, text, tags] {
        impl->ForOpen([&](Impl::Session& s) {
            // Each session gets the message under its own channel, and the tags only if it asked
            // for them.
            if (!s.channel.empty())
                s.Send(PrivmsgLine(s.channel, viewer, text, s.tags ? tags : std::string()) + "\r\n");
        });
    });
}

void LocalIrcServer::SendLine(const std::string& line) {
    SendBytes(line + "\r\n");
}

// Goes out unchanged to each open session, joined or not, so a test can send half a line in one
// call and the rest in the next.
void LocalIrcServer::SendBytes(std::string bytes) {
    asio::post(impl_->context, [impl = impl_, bytes = std::move(bytes)] {
        impl->ForOpen([&](Impl::Session& s) { s.Send(bytes); });
    });
}

void LocalIrcServer::Flood(int count, int linesPerSecond, int viewers) {
    {
        std::lock_guard lock(impl_->mutex);
        // Cleared here and not in the posted handler, so a WaitForFloodSent right after this call
        // cannot see the value left by an earlier flood.
        impl_->floodDone = false;
    }
    asio::post(impl_->context, [impl = impl_, count, linesPerSecond, viewers] {
        impl->floodViewers = viewers;
        // A rate of zero or less means no pacing: the lines are built into one string and queued
        // in one go.
        if (linesPerSecond <= 0) {
            std::string all;
            for (int i = 0; i < count; ++i)
                all += impl->FloodLine(i);
            impl->ForOpen([&](Impl::Session& s) {
                if (!s.channel.empty())
                    s.Send(all);
            });
            std::lock_guard lock(impl->mutex);
            // Done means handed to the sessions' queues; the bytes may still be on their way to
            // the clients.
            impl->floodDone = true;
            impl->changed.notify_all();
            return;
        }
        auto timer = std::make_shared<asio::steady_timer>(impl->context);
        impl->FloodTick(timer, 0, count, linesPerSecond, std::chrono::steady_clock::now());
    });
}

bool LocalIrcServer::WaitForFloodSent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->floodDone; });
}

// The promise is shared with the handler because the wait below can give up first, and the handler
// may then still run later.
void LocalIrcServer::Freeze() {
    // Waits until it holds, so a test's clock can start from it.
    auto applied = std::make_shared<std::promise<void>>();
    auto done = applied->get_future();
    asio::post(impl_->context, [impl = impl_, applied] {
        for (const auto& s : impl->sessions) {
            if (s->open)
                s->frozen = true;
        }
        // Takes the frozen sessions out of the joins, so WaitForJoin afterwards needs a fresh
        // connection.
        impl->Changed();
        applied->set_value();
    });
    done.wait_for(std::chrono::seconds(10));  // not for ever if the server is not running
}

// Cuts frozen sessions too, since it does not go through ForOpen. The listener stays up, so
// clients can reconnect.
void LocalIrcServer::CloseAll() {
    asio::post(impl_->context, [impl = impl_] {
        for (const auto& s : impl->sessions)
            s->Reset();
    });
}

}  // namespace halvory::test
