/*
 * Answers form posts by checking them on the calling thread and passing them through a queue to a
 * single writer thread. HandleAsync turns a post into a Job holding a ready answer, a board to
 * read or a report to store, and Submit queues it. WriterLoop takes whatever has gathered, commits
 * it as one group and only then answers each job. Open has to succeed before requests are served,
 * because Submit turns jobs away while no writer runs. Shutdown goes the other way round: the HTTP
 * front stops first, then the writer empties the queue.
 */
#include "ReportServer.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>

#include "Endpoints.h"
#include "HttpFront.h"

namespace halvory::server {
namespace {

constexpr int kBoardSize = 100;

Answer Bad(std::string why) {
    return {400, "Bad request: " + why};
}

const Answer kStoreFailed{500, "Could not store the report; send it again later"};

// The client's address as the proxy saw it: the last entry of X-Forwarded-For, which the proxy
// itself wrote (any before it came from the client and prove nothing).
std::string ForwardedAddress(std::string_view header) {
    // From "a, b" this takes " b", which the loops below trim to "b". Without a comma the whole
    // header is the entry.
    std::string_view last =
        header.substr(header.rfind(',') == std::string_view::npos ? 0 : header.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ')
        last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ')
        last.remove_suffix(1);
    // Hex digits, dots and colons are the characters of plain IPv4 and IPv6 addresses; the form
    // itself is not parsed. Anything else, such as a host name or a port in brackets, gives an
    // empty string, and Bind then keeps the peer's own address.
    const bool plausible =
        !last.empty() && last.size() <= 64 && std::all_of(last.begin(), last.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
        });
    return plausible ? std::string(last) : std::string();
}

}  // namespace

ReportServer::ReportServer(ServerOptions options) : options_(std::move(options)) {}

ReportServer::~ReportServer() {
    Stop();
    StopWriter();
}

// The writer starts only once the store exists, because WriterLoop uses `store_` without checking
// it.
bool ReportServer::Open(std::string* error) {
    std::string why;
    store_ = ReportStore::Open(options_.db, &why);
    if (!store_) {
        if (error)
            *error = why;
        return false;
    }
    writer_ = std::thread([this] { WriterLoop(); });
    return true;
}

// Joins the entries without a separator beyond the closing semicolon: ann with 120 minutes becomes
// "ann|120;". A board without entries gives an empty text.
std::string ReportServer::BoardText(const std::string& board) {
    std::string text;
    for (const BoardEntry& entry : store_->Board(board, kBoardSize))
        text += entry.username + "|" + std::to_string(entry.minutes) + ";";
    return text;
}

// The views need to last only until this returns, since the job keeps its own copies. `done` may
// run on this thread before the return or later on the writer thread.
void ReportServer::HandleAsync(std::string_view path, std::string_view contentType, std::string_view body,
                               const std::string& address, std::function<void(Answer)> done) {
    Job job;
    job.address = address;
    job.done = std::move(done);
    // Checked first, answered after the address's token is taken: a refused request costs a
    // token like any other.
    auto prepared = [&]() -> Answer {
        const EndpointSpec* endpoint = FindEndpoint(path);
        if (!endpoint)
            return {404, "Unknown address"};
        if (body.size() > options_.maxRequestBytes)
            return {413, "Request too large"};
        // Drops parameters such as "; charset=utf-8". What is left must match exactly, including
        // case and any space before the semicolon.
        const std::string_view type = contentType.substr(0, contentType.find(';'));
        if (type != "application/x-www-form-urlencoded")
            return {415, "Expected a form (application/x-www-form-urlencoded), not " +
                             (type.empty() ? std::string("a body without a type")
                                           : std::string(type.substr(0, 64)))};
        std::string why;
        std::optional<Form> form = ParseForm(body, &why);
        if (!form)
            return Bad(why);
        if (std::optional<std::string> problem = CheckForm(*endpoint, *form))
            return Bad(*problem);
        // The empty answer is a placeholder; WriterLoop reads the board after the group's commit.
        if (endpoint->role == EndpointRole::Board) {
            job.kind = Job::Kind::Board;
            job.board = std::string(endpoint->board);
            return {};
        }
        StoredReport& report = job.report;
        report.kind = std::string(endpoint->kind);
        report.fields = EncodeForm(*form);
        report.deviceId =
            std::string(FieldValue(*form, endpoint->kind == "analytics" ? "deviceId" : "device_id"));
        if (endpoint->kind == "error")
            report.errorMessage = std::string(FieldValue(*form, "error_message"));
        if (endpoint->kind == "level_feedback") {
            report.openedLevels = SplitIds(FieldValue(*form, "opened_levels"));
            report.completedLevels = SplitIds(FieldValue(*form, "completed_levels"));
        }
        if (endpoint->role == EndpointRole::ScoreUpload) {
            StoredReport::Score score;
            score.board = std::string(endpoint->board);
            score.username = UnescapedNickname(FieldValue(*form, "username"));
            // The phone upload names no device: its nickname stands for it.
            score.deviceKey =
                score.board == "PC" ? std::string(FieldValue(*form, "store_id")) : score.username;
            score.language = std::string(FieldValue(*form, "language"));
            // The game sends 100000 minus its play minutes, so a bigger number is a better game.
            score.minutes = 100000 - std::stoll(std::string(FieldValue(*form, "minutes")));
            score.hints = std::stoll(std::string(FieldValue(*form, "hints")));
            report.score = std::move(score);
        }
        job.kind = Job::Kind::Store;
        job.path = std::string(path);
        // The form is moved out last, since everything above still reads from it, and only when
        // there is an observer to receive it.
        if (onAccepted)
            job.form = std::move(*form);
        return {200, endpoint->role == EndpointRole::ScoreUpload ? "Score uploaded" : "Report stored"};
    };
    job.answer = prepared();
    // Without a rate limit a ready answer has no token to take, so it skips the queue. With one,
    // it goes through the writer like the rest.
    if (job.kind == Job::Kind::Answer && options_.ratePerMinute <= 0) {
        job.done(std::move(job.answer));
        return;
    }
    Submit(std::move(job));
}

// Blocks until the answer is there, which is what keeps the captured promise alive. Calling it
// from `onAccepted` would hang on a queued job, because the writer thread would be waiting for
// itself.
Answer ReportServer::Handle(std::string_view path, std::string_view contentType, std::string_view body,
                            const std::string& address) {
    std::promise<Answer> promise;
    std::future<Answer> answer = promise.get_future();
    HandleAsync(path, contentType, body, address, [&promise](Answer a) { promise.set_value(std::move(a)); });
    return answer.get();
}

// The check and the push share one lock, so no job can slip into the queue after the writer has
// seen it empty and left. On refusal `done` runs with that lock held and must not submit again.
void ReportServer::Submit(Job job) {
    {
        std::lock_guard lock(queueMutex_);
        if (!writer_.joinable() || writerStopping_) {
            job.done(kStoreFailed);
            return;
        }
        queue_.push_back(std::move(job));
    }
    queueReady_.notify_one();
}

void ReportServer::WriterLoop() {
    RateRule rule;
    if (options_.ratePerMinute > 0) {
        // A limit of 30 per minute becomes 0.5 tokens per second. The burst is at least 1, as only
        // whole tokens are granted and a smaller bucket would never hold one.
        rule.perSecond = options_.ratePerMinute / 60.0;
        rule.burst = std::max(1, options_.burst);
    }
    std::vector<Job> group;
    std::vector<Write> writes;
    std::string lastError;
    while (true) {
        group.clear();
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [&] { return !queue_.empty() || writerStopping_; });
            // An empty queue after waking means the server is stopping. Jobs still queued at that
            // point are worked off first, so their callers get an answer.
            if (queue_.empty())
                return;
            // Everything that arrived during the last commit goes into this one.
            while (!queue_.empty() && group.size() < options_.maxGroup) {
                group.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        // writes[i] belongs to group[i] and points into it, so `group` must not change until the
        // answers are out. A null report marks a job that only takes a token.
        writes.assign(group.size(), Write{});
        for (std::size_t i = 0; i < group.size(); ++i) {
            writes[i].address = group[i].address;
            writes[i].report = group[i].kind == Job::Kind::Store ? &group[i].report : nullptr;
        }
        std::string error;
        const bool committed = store_->Commit(writes, rule, &error);
        // A repeated error is logged once, until it changes or a commit succeeds, so an outage
        // does not flood the log.
        if (!committed && error != lastError)
            std::fprintf(stderr, "halvory-server: the database refused a group of %zu: %s\n", group.size(),
                         error.c_str());
        lastError = committed ? std::string() : error;
        // Each board is read at most once per group, and after the commit, so the text includes
        // scores stored in the same group.
        std::map<std::string, std::string> boards;
        for (std::size_t i = 0; i < group.size(); ++i) {
            Job& job = group[i];
            Answer answer;
            if (!committed) {
                // A refusal worked out beforehand does not depend on the database and still goes
                // out; stores and board reads get the 500.
                answer = job.kind == Job::Kind::Answer ? std::move(job.answer) : kStoreFailed;
            } else if (!writes[i].allowed) {
                answer = {429,
                          "Too many requests: try again in " + std::to_string(writes[i].retryAfter) + " s",
                          writes[i].retryAfter};
            } else if (job.kind == Job::Kind::Board) {
                auto it = boards.find(job.board);
                if (it == boards.end())
                    it = boards.emplace(job.board, BoardText(job.board)).first;
                answer = {200, it->second};
            } else {
                answer = std::move(job.answer);
                if (job.kind == Job::Kind::Store && onAccepted) {
                    // The observer hears of a report only after it is committed, and before the
                    // client gets its answer.
                    std::lock_guard lock(observerMutex_);
                    onAccepted(job.path, job.form);
                }
            }
            job.done(std::move(answer));
        }
    }
}

// Setting the flag under the lock keeps the writer from missing the wake-up between testing its
// condition and going to sleep. A second call finds nothing to join.
void ReportServer::StopWriter() {
    {
        std::lock_guard lock(queueMutex_);
        writerStopping_ = true;
    }
    queueReady_.notify_one();
    if (writer_.joinable())
        writer_.join();
}

bool ReportServer::Bind(std::string* error) {
    HttpLimits limits;
    limits.maxBodyBytes = options_.maxRequestBytes;
    limits.maxConnectionsPerAddress = options_.connectionsPerAddress;
    limits.requestDeadline = options_.requestDeadline;
    limits.trustedPeers = options_.trustedProxies;
    front_ = std::make_unique<HttpFront>(limits, [this](HttpRequest&& request, HttpResponder respond) {
        auto reply = [respond = std::move(respond)](Answer answer) {
            respond(HttpAnswer{answer.status, std::move(answer.body), answer.retryAfter});
        };
        if (request.method != "POST") {
            reply({405, "Only form posts are answered here"});
            return;
        }
        std::string address = request.peer;
        // The header counts only when the peer is a listed proxy; from anyone else it could name
        // an address of the sender's choosing and spend that address's tokens.
        if (!request.forwardedFor.empty() &&
            std::find(options_.trustedProxies.begin(), options_.trustedProxies.end(), request.peer) !=
                options_.trustedProxies.end()) {
            if (std::string forwarded = ForwardedAddress(request.forwardedFor); !forwarded.empty())
                address = std::move(forwarded);
        }
        HandleAsync(request.path, request.contentType, request.body, address, std::move(reply));
    });
    if (!front_->Listen(options_.bind, options_.port, error))
        return false;
    port_ = front_->Port();
    return true;
}

// Binding happens on the calling thread, so a failure to listen is returned here; only the serving
// moves to a thread of its own. Run serves on the caller's thread instead.
bool ReportServer::Start(std::string* error) {
    if (!Bind(error))
        return false;
    serveThread_ = std::thread([this] { front_->Run(); });
    return true;
}

bool ReportServer::Run(std::string* error) {
    if (!Bind(error))
        return false;
    front_->Run();
    return true;
}

// The front has to be told to stop before the join, which waits for its Run to return. Also works
// when nothing was started, and the destructor calls it again.
void ReportServer::Stop() {
    if (front_)
        front_->Stop();
    if (serveThread_.joinable())
        serveThread_.join();
}

}  // namespace halvory::server
