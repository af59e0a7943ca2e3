/*
 * Answers form posts over HTTP, with the request logic kept apart from the transport. Bind sets up
 * the HTTP library and a catch-all handler that reads the body within the size limit and passes it
 * to Handle. Handle then applies the rate limit, finds the endpoint, parses and checks the form,
 * and either returns a board or stores a report. Open must succeed before Start or Run, because
 * reports are refused with a 500 while the store has no database. Handle runs on several worker
 * threads at once, so the rate buckets and the observer each have their own mutex.
 */
#include "ReportServer.h"

// Debian's cpp-httplib is compiled with OpenSSL support, which changes its types' layout.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <algorithm>
#include <cstdlib>

#include "Endpoints.h"

namespace halvory::server {
namespace {

constexpr int kBoardSize = 100;
// Reaching this count makes a request from a new address sweep out the refilled buckets first.
constexpr std::size_t kMaxTrackedAddresses = 10'000;

Answer Bad(std::string why) {
    return {400, "Bad request: " + why};
}

}  // namespace

ReportServer::ReportServer(ServerOptions options) : options_(std::move(options)) {}

// The server thread uses this object's members, and destroying a std::thread that is still
// joinable ends the process, so it is joined here first.
ReportServer::~ReportServer() {
    Stop();
}

bool ReportServer::Open(std::string* error) {
    return store_.Open(options_.db, error);
}

// A token bucket per address: a request costs one token, and tokens flow back with time up to the
// burst size. With 120 per minute and a burst of 30, an address may send 30 at once and then two
// per second. `retryAfter` is written only on refusal; it is the wait for one whole token, rounded
// up to at least a second. At 6 per minute with 0.25 tokens left, that is 7.5 s, so 8.
bool ReportServer::Allow(const std::string& address, int* retryAfter) {
    if (options_.ratePerMinute <= 0)
        return true;
    const auto now = std::chrono::steady_clock::now();
    const double perSecond = options_.ratePerMinute / 60.0;
    const double capacity = std::max(1, options_.burst);
    std::lock_guard lock(rateMutex_);
    if (buckets_.size() >= kMaxTrackedAddresses && !buckets_.contains(address)) {
        // Forget the addresses whose buckets are full again: they are no different from new ones.
        std::erase_if(buckets_, [&](const auto& item) {
            const double seconds = std::chrono::duration<double>(now - item.second.last).count();
            return item.second.tokens + seconds * perSecond >= capacity;
        });
    }
    // A new address starts with a full bucket; for a known one try_emplace changes nothing, and
    // the refill below applies.
    auto [it, added] = buckets_.try_emplace(address, Bucket{capacity, now});
    Bucket& bucket = it->second;
    const double seconds = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(capacity, bucket.tokens + seconds * perSecond);
    bucket.last = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    *retryAfter = std::max(1, static_cast<int>((1.0 - bucket.tokens) / perSecond + 0.999));
    return false;
}

std::string ReportServer::BoardText(const std::string& board) {
    std::string text;
    for (const BoardEntry& entry : store_.Board(board, kBoardSize))
        text += entry.username + "|" + std::to_string(entry.minutes) + ";";
    return text;
}

Answer ReportServer::Handle(std::string_view path, std::string_view contentType, std::string_view body,
                            const std::string& address) {
    int retryAfter = 0;
    if (!Allow(address, &retryAfter))
        return {429, "Too many requests: try again in " + std::to_string(retryAfter) + " s", retryAfter};
    const EndpointSpec* endpoint = FindEndpoint(path);
    if (!endpoint)
        return {404, "Unknown address"};
    // The HTTP handler has its own bound while reading; this one covers callers that come straight
    // to Handle.
    if (body.size() > options_.maxRequestBytes)
        return {413, "Request too large"};
    // Parameters such as "; charset=utf-8" are cut off before comparing. Without a ';' find gives
    // npos and the whole value is compared.
    if (contentType.substr(0, contentType.find(';')) != "application/x-www-form-urlencoded")
        return {415, "Expected a form (application/x-www-form-urlencoded)"};
    std::string why;
    std::optional<Form> form = ParseForm(body, &why);
    if (!form)
        return Bad(why);
    if (std::optional<std::string> problem = CheckForm(*endpoint, *form))
        return Bad(*problem);

    if (endpoint->role == EndpointRole::Board)
        return {200, BoardText(std::string(endpoint->board))};

    StoredReport report;
    report.kind = std::string(endpoint->kind);
    // Stored re-encoded from the parsed form, so ParseForm can read the column back whatever
    // escapes the client chose.
    report.fields = EncodeForm(*form);
    report.deviceId =
        std::string(FieldValue(*form, endpoint->kind == "analytics" ? "deviceId" : "device_id"));
    if (endpoint->kind == "error")
        report.errorMessage = std::string(FieldValue(*form, "error_message"));
    if (endpoint->kind == "level_feedback") {
        report.openedLevels = SplitIds(FieldValue(*form, "opened_levels"));
        report.completedLevels = SplitIds(FieldValue(*form, "completed_levels"));
    }
    // std::stoll throws on text that is not a number, so this has to stay behind CheckForm. A sent
    // 99875 becomes 125 play minutes, which is why the store ranks the smallest number first.
    if (endpoint->role == EndpointRole::ScoreUpload) {
        StoredReport::Score score;
        score.board = std::string(endpoint->board);
        score.username = UnescapedNickname(FieldValue(*form, "username"));
        // The phone upload names no device: its nickname stands for it.
        score.deviceKey = score.board == "PC" ? std::string(FieldValue(*form, "store_id")) : score.username;
        score.language = std::string(FieldValue(*form, "language"));
        // The game sends 100000 minus its play minutes, so a bigger number is a better game.
        score.minutes = 100000 - std::stoll(std::string(FieldValue(*form, "minutes")));
        score.hints = std::stoll(std::string(FieldValue(*form, "hints")));
        report.score = std::move(score);
    }
    if (!store_.Store(report, &why))
        return {500, "Could not store the report; send it again later"};
    // The lock keeps observer calls from overlapping. An observer must not send another report
    // through Handle, which would wait for this same mutex, and it has to be set before serving
    // starts because the test above reads it unlocked.
    if (onAccepted) {
        std::lock_guard lock(observerMutex_);
        onAccepted(std::string(path), *form);
    }
    return {200, endpoint->role == EndpointRole::ScoreUpload ? "Score uploaded" : "Report stored"};
}

bool ReportServer::Bind(std::string* error) {
    http_ = std::make_unique<httplib::Server>();
    if (options_.threads > 0) {
        const int threads = options_.threads;
        http_->new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
    }
    // Above our own bound, so an oversized report gets our answer rather than the library's.
    http_->set_payload_max_length(options_.maxRequestBytes * 2);
    // A client that trickles its request in holds a worker: give it little time.
    http_->set_read_timeout(5, 0);
    // An answer is one small write: without this it waits for the client's delayed ACK.
    http_->set_tcp_nodelay(true);
    http_->set_write_timeout(5, 0);
    // The body is read here rather than by the library, which refuses forms over 8 KiB.
    http_->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
        std::string body;
        // A declared length over the limit is answered without reading the body. A missing header
        // parses as 0, so the reader below also counts what really arrives and returns false to
        // stop as soon as the next chunk would pass the limit.
        bool tooLarge = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) >
                        options_.maxRequestBytes;
        if (!tooLarge)
            reader([&](const char* data, std::size_t length) {
                if (body.size() + length > options_.maxRequestBytes) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, length);
                return true;
            });
        Answer answer = tooLarge
                            ? Answer{413, "Request too large"}
                            : Handle(req.path, req.get_header_value("Content-Type"), body, req.remote_addr);
        res.status = answer.status;
        if (answer.status == 429)
            res.set_header("Retry-After", std::to_string(answer.retryAfter));
        res.set_content(answer.body, "text/plain; charset=utf-8");
    });
    http_->Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("Only form posts are answered here", "text/plain; charset=utf-8");
    });
    // Binding happens before any serving thread exists, so the caller learns of a port in use
    // right away. bind_to_any_port gives the chosen port or a negative number, and the other
    // branch uses -1 to match.
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.bind);
    } else {
        port_ = http_->bind_to_port(options_.bind, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        if (error)
            *error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port);
        return false;
    }
    return true;
}

bool ReportServer::Start(std::string* error) {
    if (!Bind(error))
        return false;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop before the thread is serving would be lost, and joining it would wait forever.
    while (!http_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Blocks the caller until another thread calls Stop. thread_ stays unused here, so Stop then has
// nothing to join.
bool ReportServer::Run(std::string* error) {
    if (!Bind(error))
        return false;
    return http_->listen_after_bind();
}

// May be called repeatedly, or before anything was bound. Never call it from a request handler
// after Start: the join waits for the serving thread, which itself waits for its workers to
// finish.
void ReportServer::Stop() {
    if (http_)
        http_->stop();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace halvory::server
