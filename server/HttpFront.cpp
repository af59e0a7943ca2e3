/*
 * Serves HTTP/1.1 from one Linux thread: an epoll loop accepts connections, gathers bytes into
 * whole requests and passes each to a handler, whose answer comes back through a mailbox. A
 * connection goes through Head, Body, Waiting and Writing, then back to Head or on to Draining,
 * and the epoll events it asks for follow that state. Connection state belongs to the loop thread;
 * other threads reach it by the mailbox, its eventfd and the stop flag. Listen has to succeed
 * before Run can accept. Answering may erase a connection, so code holding a Conn& must return or
 * look its id up again afterwards.
 */
#include "HttpFront.h"

#include "HttpRequestHead.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halvory::server {
namespace {

using Clock = std::chrono::steady_clock;

// Epoll events carry an id, not a descriptor. The listening socket and the eventfd take 0 and 1,
// which is why nextId starts at 2.
constexpr uint64_t kListenId = 0;
constexpr uint64_t kWakeId = 1;
// After an answer that closes the connection, what the client still sends is read and dropped
// for a while, so the close does not reset the connection before the client has read the answer.
constexpr auto kDrainTime = std::chrono::seconds(2);
constexpr std::size_t kDrainBytes = 1 << 20;

const char* Reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

// Builds the whole answer as one string, so Flush needs just an offset into it. Content-Length
// counts bytes and marks the answer's end on a kept-alive connection: the body "OK" gives 2.
std::string Format(const HttpAnswer& answer, bool close) {
    std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       std::to_string(answer.body.size()) + "\r\n";
    if (answer.retryAfter > 0)
        text += "Retry-After: " + std::to_string(answer.retryAfter) + "\r\n";
    if (close)
        text += "Connection: close\r\n";
    text += "\r\n";
    text += answer.body;
    return text;
}

std::string PeerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        // An IPv6 socket that also takes IPv4 reports such a client as ::ffff:a.b.c.d. The address
        // is in the last 4 of 16 bytes, so it becomes a.b.c.d and matches perAddress and
        // trustedPeers in that spelling.
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
            inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    return text;
}

// Answers handed over from other threads, picked up by the loop.
struct Mailbox {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, HttpAnswer>> answers;
    int wakeFd = -1;
    bool open = true;

    void Post(uint64_t id, HttpAnswer answer) {
        std::lock_guard lock(mutex);
        if (!open)
            return;
        answers.emplace_back(id, std::move(answer));
        Wake();
    }
    // Adds one to the eventfd counter. Several wakes before the loop reads it merge into one,
    // which is enough because DeliverAnswers takes the whole list. If the counter is full the
    // write fails, but the eventfd is readable already.
    void Wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

// One client, touched by the loop thread alone. Head and Body collect input, Waiting means the
// handler has the request, Writing sends `out`, Draining drops input. `in` may run past the
// current request into the next.
struct Conn {
    enum class State { Head, Body, Waiting, Writing, Draining };
    int fd = -1;
    uint64_t id = 0;
    std::string peer;
    State state = State::Head;
    std::string in, out;
    std::size_t outAt = 0;
    bool started = false;  // bytes of the current request have arrived (or it is the first)
    Clock::time_point requestStart, lastActivity, writeStart, drainStart;
    HttpRequest request;
    // headLength includes the blank line that ends the head, so the body starts at in[headLength].
    std::size_t headLength = 0, bodyLength = 0, drained = 0;
    bool keepAlive = true, closeAfterWrite = false;
    uint32_t events = 0;
};

}  // namespace

struct HttpFront::Impl {
    HttpLimits limits;
    HttpHandler handler;
    int listenFd = -1;
    int epollFd = -1;
    int spareFd = -1;
    // A responder may outlive the front, so responders hold weak pointers and this is the lasting
    // owner.
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    std::atomic<bool> stopping{false};
    std::unordered_map<uint64_t, Conn> conns;
    std::map<std::string, int> perAddress;
    // Ids are not reused as descriptors are, so a stale event or a late answer for a closed
    // connection finds nothing instead of reaching a newer client.
    uint64_t nextId = 2;
    Clock::time_point lastSweep;

    Impl(HttpLimits l, HttpHandler h) : limits(std::move(l)), handler(std::move(h)) {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        mailbox->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kWakeId;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, mailbox->wakeFd, &event);
    }

    ~Impl() {
        for (auto& [id, conn] : conns)
            ::close(conn.fd);
        {
            // Waits out a Post in progress. A later one sees `open` false and leaves, so it cannot
            // write to a descriptor number that has since been given out again.
            std::lock_guard lock(mailbox->mutex);
            mailbox->open = false;
            ::close(mailbox->wakeFd);
        }
        if (listenFd >= 0)
            ::close(listenFd);
        if (spareFd >= 0)
            ::close(spareFd);
        ::close(epollFd);
    }

    // Zero is a useful mask: epoll still reports EPOLLERR and EPOLLHUP, so a Waiting connection
    // delivers no input but a broken one is noticed.
    void SetEvents(Conn& c, uint32_t events) {
        if (c.events == events)
            return;
        epoll_event event{};
        event.events = events;
        event.data.u64 = c.id;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &event);
        c.events = events;
    }

    // Destroys the Conn, so references to it dangle afterwards; an unknown id is ignored. Closing
    // the descriptor, which is not duplicated here, also takes it out of the epoll set.
    void Close(uint64_t id) {
        auto it = conns.find(id);
        if (it == conns.end())
            return;
        ::close(it->second.fd);
        auto count = perAddress.find(it->second.peer);
        if (count != perAddress.end() && --count->second <= 0)
            perAddress.erase(count);
        conns.erase(it);
    }

    void Accept() {
        while (true) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if ((errno == EMFILE || errno == ENFILE) && spareFd >= 0) {
                    // Out of descriptors: take the waiting connection off the queue and drop it, or it
                    // would wake the loop forever.
                    ::close(spareFd);
                    // The descriptor just freed makes room for this accept; the spare is then
                    // opened again for the next shortage.
                    const int dropped = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (dropped >= 0)
                        ::close(dropped);
                    spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                    continue;
                }
                // An empty queue (EAGAIN) ends here, as do other errors. Epoll is level-triggered,
                // so connections still queued are reported again.
                return;
            }
            std::string peer = PeerAddress(address);
            const bool trusted = std::find(limits.trustedPeers.begin(), limits.trustedPeers.end(), peer) !=
                                 limits.trustedPeers.end();
            const char* refusal = nullptr;
            // The total binds peers in trustedPeers too; they skip just the per-address cap. With
            // the default of 32, an address that has 32 connections open is refused the next one.
            if (static_cast<int>(conns.size()) >= limits.maxConnections)
                refusal = "The server is busy: try again later";
            else if (!trusted && perAddress[peer] >= limits.maxConnectionsPerAddress)
                refusal = "Too many connections from this address";
            if (refusal) {
                const std::string text = Format({503, refusal, 5}, true);
                [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
                ::close(fd);
                // Reading perAddress[peer] makes a zero entry when there was none, so it is
                // removed or refused clients would fill the map.
                if (perAddress[peer] == 0)
                    perAddress.erase(peer);
                continue;
            }
            const int yes = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            ++perAddress[peer];
            const uint64_t id = nextId++;
            Conn& c = conns[id];
            c.fd = fd;
            c.id = id;
            c.peer = std::move(peer);
            c.request.peer = c.peer;
            // The first request's time runs from the connection.
            c.started = true;
            c.requestStart = c.lastActivity = Clock::now();
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = id;
            epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
            c.events = EPOLLIN;
        }
    }

    // Answers now and closes after the answer.
    void Fail(Conn& c, int status, std::string text) {
        // After a bad request there is no telling where the next one starts, so the connection
        // cannot be reused. Answer reads this flag, so it is set first.
        c.keepAlive = false;
        Answer(c, {status, std::move(text), 0});
    }

    // Tries to send at once and waits for EPOLLOUT only if the socket is full. Flush may close the
    // connection, so c may be gone on return.
    void Answer(Conn& c, const HttpAnswer& answer) {
        c.closeAfterWrite = !c.keepAlive;
        c.out = Format(answer, c.closeAfterWrite);
        c.outAt = 0;
        c.state = Conn::State::Writing;
        c.writeStart = Clock::now();
        Flush(c);
    }

    // Writes what is pending; false when the connection was closed.
    void Flush(Conn& c) {
        while (c.outAt < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.outAt, c.out.size() - c.outAt, MSG_NOSIGNAL);
            if (n > 0) {
                c.outAt += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Asking for EPOLLOUT alone also stops reading, so a client that does not take its
                // answer cannot pile up more requests here.
                SetEvents(c, EPOLLOUT);
                return;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                Close(c.id);
                return;
            }
        }
        c.out.clear();
        c.outAt = 0;
        // Shutting just the write side tells the client the answer is over while its input can
        // still be read. Bytes left in `in` are dropped, as no further request is served.
        if (c.closeAfterWrite) {
            ::shutdown(c.fd, SHUT_WR);
            c.state = Conn::State::Draining;
            c.drainStart = Clock::now();
            c.in.clear();
            SetEvents(c, EPOLLIN);
            return;
        }
        // Ready for the next request, which may be waiting in the buffer already.
        c.state = Conn::State::Head;
        c.request = HttpRequest{};
        c.request.peer = c.peer;
        // If bytes of a pipelined request are here, the request deadline runs from now; if not,
        // the idle timeout does.
        c.started = !c.in.empty();
        c.requestStart = c.lastActivity = Clock::now();
        SetEvents(c, EPOLLIN);
        // Epoll does not report bytes already read into `in`, so without this call a pipelined
        // request would wait for the client to send more.
        Advance(c);
    }

    // Parses the head in c.in; false after answering a bad one.
    bool ParseHead(Conn& c, std::size_t end) {
        RequestHead head =
            ParseRequestHead(std::string_view(c.in.data(), end), limits.maxHeaders, limits.maxBodyBytes);
        if (head.status != 0) {
            Fail(c, head.status, std::move(head.error));
            return false;
        }
        c.request.method = std::move(head.method);
        c.request.path = std::move(head.path);
        c.request.contentType = std::move(head.contentType);
        c.request.forwardedFor = std::move(head.forwardedFor);
        c.keepAlive = head.keepAlive;
        c.bodyLength = head.contentLength;
        // `end` is where "\r\n\r\n" begins, so 4 more bytes complete the head: with `end` 100 and
        // a 20-byte body the request is 104 + 20 = 124 bytes.
        c.headLength = end + 4;
        // A client that sends this Expect may hold its body back until told to go on. If the body
        // is here already, the interim answer is needless.
        if (head.expectContinue && c.in.size() < c.headLength + c.bodyLength) {
            static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] const ssize_t n = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
        }
        return true;
    }

    // Takes what whole requests the buffer holds, one at a time.
    void Advance(Conn& c) {
        if (c.state == Conn::State::Head) {
            // Blank lines before a request are allowed and skipped.
            std::size_t skip = 0;
            while (skip + 1 < c.in.size() && c.in[skip] == '\r' && c.in[skip + 1] == '\n')
                skip += 2;
            c.in.erase(0, skip);
            const std::size_t end = c.in.find("\r\n\r\n");
            // A head that ends within the limit goes on to ParseHead. One that ends beyond it gets
            // 431, and so does an unfinished one once maxHeadBytes are held; with fewer bytes,
            // wait for more.
            if (end == std::string::npos || end + 4 > limits.maxHeadBytes) {
                if (end != std::string::npos || c.in.size() >= limits.maxHeadBytes)
                    Fail(c, 431,
                         "Request headers too large (at most " + std::to_string(limits.maxHeadBytes) +
                             " bytes)");
                return;
            }
            if (!ParseHead(c, end))
                return;
            c.state = Conn::State::Body;
        }
        if (c.state == Conn::State::Body) {
            if (c.in.size() < c.headLength + c.bodyLength)
                return;
            // The body is copied out before the erase; what then remains in `in` is the start of
            // the next request.
            c.request.body = c.in.substr(c.headLength, c.bodyLength);
            c.in.erase(0, c.headLength + c.bodyLength);
            c.state = Conn::State::Waiting;
            // Further input stays in the kernel until this request is answered, so a connection
            // has one request at a time with the handler and answers keep the order of requests.
            SetEvents(c, 0);
            // The responder holds an id and a weak pointer, not c or this, since either may be
            // gone when it is called. Even an answer given inside the handler goes through the
            // mailbox, so Answer is not entered from here.
            std::weak_ptr<Mailbox> mailbox = this->mailbox;
            const uint64_t id = c.id;
            handler(std::move(c.request), [mailbox, id](HttpAnswer answer) {
                if (auto box = mailbox.lock())
                    box->Post(id, std::move(answer));
            });
        }
    }

    void OnReadable(Conn& c) {
        char buffer[64 * 1024];
        while (true) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.lastActivity = Clock::now();
                if (c.state == Conn::State::Draining) {
                    c.drained += static_cast<std::size_t>(n);
                    if (c.drained > kDrainBytes)
                        return Close(c.id);
                    continue;
                }
                if (!c.started) {
                    c.started = true;
                    c.requestStart = c.lastActivity;
                }
                c.in.append(buffer, static_cast<std::size_t>(n));
                const uint64_t id = c.id;
                Advance(c);
                // Advance may have answered a bad request and closed the connection when the send
                // failed, so c must not be touched before this test.
                if (!conns.contains(id))
                    return;
                if (c.state != Conn::State::Head && c.state != Conn::State::Body &&
                    c.state != Conn::State::Draining)
                    return;
            } else if (n == 0) {
                return Close(c.id);
            } else if (errno == EINTR) {
                continue;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            } else {
                return Close(c.id);
            }
        }
    }

    void DeliverAnswers() {
        uint64_t value = 0;
        // Sets the counter back to zero, and must come before the swap: an answer posted between
        // the two then raises it again. The other way round, that wake would be swallowed and the
        // answer would sit until the next one.
        [[maybe_unused]] const ssize_t n = ::read(mailbox->wakeFd, &value, sizeof value);
        std::vector<std::pair<uint64_t, HttpAnswer>> answers;
        {
            std::lock_guard lock(mailbox->mutex);
            answers.swap(mailbox->answers);
        }
        for (auto& [id, answer] : answers) {
            auto it = conns.find(id);
            // The client may have left meanwhile. The id names the connection, not the request, so
            // the handler must answer each request just once.
            if (it != conns.end() && it->second.state == Conn::State::Waiting)
                Answer(it->second, answer);
        }
    }

    void Sweep(Clock::time_point now) {
        // Ids are collected first because Close and Fail may erase from `conns`, which would break
        // the loop over it.
        std::vector<uint64_t> late, idle;
        for (auto& [id, c] : conns) {
            switch (c.state) {
                case Conn::State::Head:
                case Conn::State::Body:
                    if (c.started && now - c.requestStart > limits.requestDeadline)
                        late.push_back(id);
                    else if (!c.started && now - c.lastActivity > limits.idleTimeout)
                        idle.push_back(id);
                    break;
                case Conn::State::Writing:
                    if (now - c.writeStart > limits.writeDeadline)
                        idle.push_back(id);
                    break;
                case Conn::State::Draining:
                    if (now - c.drainStart > kDrainTime)
                        idle.push_back(id);
                    break;
                // No deadline applies here: the handler has to answer in the end, or the
                // connection keeps its place until it breaks.
                case Conn::State::Waiting:
                    break;
            }
        }
        for (uint64_t id : idle)
            Close(id);
        // A late request is told why with a 408, while the idle list is closed without a word. The
        // default of 10'000 ms is shown as "10 s".
        for (uint64_t id : late) {
            auto it = conns.find(id);
            if (it != conns.end())
                Fail(it->second, 408,
                     "Request timeout: a request must arrive whole within " +
                         std::to_string(limits.requestDeadline.count() / 1000) + " s");
        }
    }

    void Run() {
        epoll_event events[256];
        lastSweep = Clock::now();
        while (!stopping) {
            // The 100 ms timeout lets Sweep run when there is no traffic. When a signal interrupts
            // the wait n is -1, and the loop over events does nothing.
            const int n = epoll_wait(epollFd, events, 256, 100);
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[i].data.u64;
                if (id == kListenId) {
                    Accept();
                    continue;
                }
                if (id == kWakeId) {
                    DeliverAnswers();
                    continue;
                }
                // DeliverAnswers, run for an earlier event of this batch, may have closed this
                // connection.
                auto it = conns.find(id);
                if (it == conns.end())
                    continue;
                Conn& c = it->second;
                const uint32_t what = events[i].events;
                // Input goes first even when EPOLLHUP is set too, so what the client sent before
                // leaving is still read. c may be gone after each of these calls.
                if (what & EPOLLIN)
                    OnReadable(c);
                else if (what & EPOLLOUT)
                    Flush(c);
                else if (what & (EPOLLERR | EPOLLHUP))
                    Close(id);
            }
            const Clock::time_point now = Clock::now();
            if (now - lastSweep >= std::chrono::milliseconds(100)) {
                lastSweep = now;
                Sweep(now);
            }
        }
    }
};

HttpFront::HttpFront(HttpLimits limits, HttpHandler handler)
    : impl_(std::make_unique<Impl>(std::move(limits), std::move(handler))) {}

HttpFront::~HttpFront() = default;

bool HttpFront::Listen(const std::string& address, int port, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric flags rule out name lookups, which could block; "localhost" is therefore refused.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string where = address + ":" + std::to_string(port);
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        *error = "cannot listen on " + where + ": not a numeric address";
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restart take the port while old connections linger; unlike
    // SO_REUSEPORT it does not let a second server listen on it beside us.
    const int yes = 1;
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool bound = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0;
    // Saved at once, since the calls that follow may change errno.
    const int bindError = errno;
    freeaddrinfo(found);
    if (!bound) {
        if (fd >= 0)
            ::close(fd);
        *error = bindError == EADDRINUSE ? "cannot listen on " + where +
                                               ": the port is already in use (is another server running?)"
                                         : "cannot listen on " + where + ": " + std::strerror(bindError);
        return false;
    }
    if (::listen(fd, impl_->limits.backlog) != 0) {
        *error = "cannot listen on " + where + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    sockaddr_storage bound_address{};
    socklen_t length = sizeof bound_address;
    // With port 0 the system chooses, so the real port is read back from the socket, in network
    // byte order.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound_address), &length);
    port_ =
        ntohs(bound_address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound_address).sin6_port
                                                  : reinterpret_cast<sockaddr_in&>(bound_address).sin_port);
    // From here ~Impl closes the socket; the failure paths above close it themselves.
    impl_->listenFd = fd;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenId;
    epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, fd, &event);
    return true;
}

void HttpFront::Run() {
    impl_->Run();
}

// The flag is set before the wake, so the woken loop sees it. Answers posted after the loop has
// ended are not sent.
void HttpFront::Stop() {
    impl_->stopping = true;
    impl_->mailbox->Wake();
}

}  // namespace halvory::server
