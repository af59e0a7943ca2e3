/*
 * Runs HttpClient against a real server on the loopback address and checks what goes over the
 * wire, how answers and failures are reported, and when callbacks run. A request that has been
 * sent finishes inside Pump, unless it is cancelled or its client is destroyed, so the tests call
 * Pump in a loop as a game's frames would. The fixture's server echoes requests, returns chosen
 * statuses or holds an answer back, while two helpers supply a listener that stays silent and a
 * port that refuses. Handlers run on server threads and share a counter and a gate with the test,
 * so both are made for use across threads.
 */
#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "support/LocalHttpServer.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;

// A socket that listens on 127.0.0.1 and never accepts: the kernel completes the handshake,
// so a client connects, sends its request and then hears nothing, ever.
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
        addr.sin_port = 0;
        // On failure the port stays 0, which a test can check, and the destructor still closes a
        // socket that was opened.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd_, 64) != 0) {
            return;
        }
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port nobody listens on: bound once by us to learn a free number, then released.
int ClosedPort() {
    // The socket is bound but does not listen, so once it is closed a connection to this port is
    // refused at once, unlike one to SilentServer, which is accepted and then left waiting.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// The frame loop as far as the client sees it. The wall-clock bound only keeps a broken
// build from hanging; no test depends on how long anything takes.
int PumpUntil(HttpClient& http, const std::function<bool()>& done) {
    int pumps = 0;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        http.Pump();
        ++pumps;
        std::this_thread::sleep_for(1ms);
    }
    return pumps;
}

// Stops for a failed request as well as a successful one, so callers still have to look at the
// result.
int PumpUntilDone(HttpClient& http, const std::shared_ptr<HttpRequest>& request) {
    return PumpUntil(http, [&] { return request->IsDone(); });
}

// Lets a handler hold its answer until the test releases it.
class Gate {
public:
    // The condition is checked before sleeping and after each wake-up. A handler that arrives
    // after Open passes straight through, and a spurious wake-up does not release it. Nothing
    // closes the gate again.
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return open_; });
    }
    void Open() {
        {
            // The flag changes under the mutex; otherwise a waiter that had just seen it closed
            // could miss the notification and sleep on. The inner scope releases the mutex before
            // the notification, so the woken thread need not wait for it.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server_.Server();
        // Answers with what it received, so tests check what went over the wire.
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            // Runs on a server thread, hence the atomic counter. A test that expects nothing to be
            // sent checks that it is still 0.
            ++hits_;
            nlohmann::json j;
            j["method"] = req.method;
            j["body"] = req.body;
            j["query"] = req.has_param("n") ? req.get_param_value("n") : "";
            // A header or field that occurs more than once keeps its last value here, as each
            // assignment replaces the one before. For a urlencoded form the server library decodes
            // the body's fields into params too.
            for (const auto& [name, value] : req.headers)
                j["headers"][name] = value;
            for (const auto& [name, value] : req.params)
                j["params"][name] = value;
            res.set_content(j.dump(), "application/json");
        };
        s.Get("/echo", echo);
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        // The digits in the path become the status, so /status/404 answers 404 with "body of 404".
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A 204 with a body would poison the kept-alive connection.
            if (res.status != 204)
                res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        s.Get("/headers", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Tue, 15 Nov 1994 08:12:31 GMT");
            res.set_header("X-Halvory-Test", "yes");
            res.set_content("ok", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // No Content-Length: the size is known only while it arrives.
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string piece(512, 'y');
                // 8 pieces of 512 bytes give the same 4096 as /big, so both routes can be held
                // against the same limits.
                for (int i = 0; i < 8; ++i)
                    sink.write(piece.data(), piece.size());
                sink.done();
                return true;
            });
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
        s.Get("/target", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("target", "text/plain");
        });
        s.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            // Blocks one of the server's worker threads until the test opens the gate.
            gate_.Wait();
            res.set_content("held", "text/plain");
        });
        // One request per connection: idle kept-alive connections would tie up the
        // server's few worker threads while many requests queue.
        s.set_keep_alive_max_count(1);
        // The routes are in place before the server starts, so no request can arrive ahead of its
        // handler.
        ASSERT_TRUE(server_.Start());
    }

    // A test that stops early may leave a handler waiting at the gate. Opening it lets that thread
    // finish, so the server can shut down when the fixture is destroyed.
    void TearDown() override { gate_.Open(); }

    nlohmann::json Json(const std::shared_ptr<HttpRequest>& request) {
        // Parses without exceptions: text that is not JSON gives a discarded value, and the test
        // fails with the body in its message.
        auto j = nlohmann::json::parse(request->body, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << request->body;
        return j;
    }

    // Members are destroyed in reverse order, so the gate and the counter outlive the server whose
    // handlers use them.
    Gate gate_;
    std::atomic<int> hits_{0};
    test::LocalHttpServer server_;
    HttpClient http_;  // declared last: gone before the server, so no connection lingers
};

TEST_F(HttpClientTest, GetSendsCustomHeadersAndDefaultUserAgent) {
    auto req = http_.Get(server_.Url("/echo"), {{"Client-Id", "abc123"}, {"Authorization", "Bearer t0k"}});
    PumpUntilDone(http_, req);

    ASSERT_TRUE(req->Succeeded()) << req->error;
    EXPECT_EQ(req->status, 200);
    EXPECT_TRUE(req->error.empty());
    auto j = Json(req);
    EXPECT_EQ(j["method"], "GET");
    EXPECT_EQ(j["headers"]["Client-Id"], "abc123");
    EXPECT_EQ(j["headers"]["Authorization"], "Bearer t0k");
    // rfind with position 0 looks at the start alone, so 0 means the value begins with Halvory/
    // and the version behind it does not matter.
    EXPECT_EQ(j["headers"]["User-Agent"].get<std::string>().rfind("Halvory/", 0), 0u);

    // A request's own User-Agent wins over the client's.
    auto own = http_.Get(server_.Url("/echo"), {{"User-Agent", "Mozilla/5.0 test"}});
    PumpUntilDone(http_, own);
    EXPECT_EQ(Json(own)["headers"]["User-Agent"], "Mozilla/5.0 test");
}

TEST_F(HttpClientTest, PostFormSendsFieldsEncodedInOrder) {
    // The values cover what the encoding has to handle: blanks become %20 and not a plus sign, &
    // and = become %26 and %3D, the two UTF-8 bytes of í become %C3%AD, and an empty value keeps
    // its name and equals sign.
    HttpFormFields fields = {
        {"zeta", "last key first"}, {"note", "fish & chips = 2"}, {"name", "Ana María"}, {"empty", ""}};
    auto req = http_.PostForm(server_.Url("/echo"), fields);
    PumpUntilDone(http_, req);

    ASSERT_TRUE(req->Succeeded()) << req->error;
    auto j = Json(req);
    EXPECT_EQ(j["method"], "POST");
    EXPECT_EQ(j["headers"]["Content-Type"], "application/x-www-form-urlencoded");
    // The server decodes every value back to what was given.
    EXPECT_EQ(j["params"]["zeta"], "last key first");
    EXPECT_EQ(j["params"]["note"], "fish & chips = 2");
    EXPECT_EQ(j["params"]["name"], "Ana María");
    EXPECT_EQ(j["params"]["empty"], "");
    // Field order is the caller's, not sorted.
    EXPECT_EQ(j["body"],
              "zeta=last%20key%20first&note=fish%20%26%20chips%20%3D%202&name=Ana%20Mar%C3%ADa&empty=");
}

TEST_F(HttpClientTest, EncodeFormEscapesEveryReservedByte) {
    EXPECT_EQ(HttpClient::EncodeForm({}), "");
    // Names are escaped like values: "a b" gives a%20b and ü gives %C3%BC. The characters - . _ ~
    // stay as they are.
    EXPECT_EQ(HttpClient::EncodeForm({{"a b", "x&y=z"}, {"ü", "-._~+/?#"}}),
              "a%20b=x%26y%3Dz&%C3%BC=-._~%2B%2F%3F%23");
}

TEST_F(HttpClientTest, PostJsonSendsBodyAsItStands) {
    // Holds quotes, an ampersand and brackets, which form encoding would change; the body has to
    // arrive byte for byte.
    const std::string json = R"({"user":"Ana","scores":[1,2,3],"note":"a&b"})";
    auto req = http_.PostJson(server_.Url("/echo"), json, {{"X-Api-Key", "k"}});
    PumpUntilDone(http_, req);

    ASSERT_TRUE(req->Succeeded()) << req->error;
    auto j = Json(req);
    EXPECT_EQ(j["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(j["headers"]["X-Api-Key"], "k");
    EXPECT_EQ(j["body"], json);
}

TEST_F(HttpClientTest, SendUsesAnyMethodAndBody) {
    // There is no helper call for PUT here, so the request is built by hand and the caller
    // supplies the Content-Type.
    auto request = std::make_shared<HttpRequest>("PUT", server_.Url("/echo"));
    request->requestBody = "raw";
    request->requestHeaders = {{"Content-Type", "text/plain"}};
    http_.Send(request);
    PumpUntilDone(http_, request);

    ASSERT_TRUE(request->Succeeded()) << request->error;
    auto j = Json(request);
    EXPECT_EQ(j["method"], "PUT");
    EXPECT_EQ(j["body"], "raw");
}

TEST_F(HttpClientTest, StatusCodesKeepTheBody) {
    struct Case {
        int status;
        bool succeeded;
    };
    // An answer with an error status is still an answer: Succeeded is false for 404, 500 and 503,
    // yet it is no network error, the error text stays empty and the body can be read.
    for (Case c : {Case{200, true}, Case{204, true}, Case{404, false}, Case{500, false}, Case{503, false}}) {
        SCOPED_TRACE(c.status);
        auto req = http_.Get(server_.Url("/status/" + std::to_string(c.status)));
        PumpUntilDone(http_, req);
        ASSERT_TRUE(req->IsDone());
        EXPECT_EQ(req->status, c.status);
        EXPECT_EQ(req->Succeeded(), c.succeeded);
        EXPECT_FALSE(req->IsNetworkError());
        EXPECT_TRUE(req->error.empty()) << req->error;
        EXPECT_EQ(req->body, c.status == 204 ? "" : "body of " + std::to_string(c.status));
    }
}

TEST_F(HttpClientTest, ResponseHeadersAreFoundWhateverTheCase) {
    auto req = http_.Get(server_.Url("/headers"));
    PumpUntilDone(http_, req);

    ASSERT_TRUE(req->Succeeded()) << req->error;
    EXPECT_EQ(req->Header("date"), "Tue, 15 Nov 1994 08:12:31 GMT");
    EXPECT_EQ(req->Header("DATE"), "Tue, 15 Nov 1994 08:12:31 GMT");
    EXPECT_EQ(req->Header("x-halvory-test"), "yes");
    EXPECT_EQ(req->Header("Content-Type"), "text/plain");
    // A header that was not sent reads as an empty string, so by this call it looks the same as
    // one sent with no value.
    EXPECT_EQ(req->Header("X-Missing"), "");
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAsked) {
    // Without followRedirects the 302 itself is the result, and its Location is there for the
    // caller to read.
    auto plain = http_.Get(server_.Url("/redirect"));
    PumpUntilDone(http_, plain);
    EXPECT_EQ(plain->status, 302);
    EXPECT_EQ(plain->Header("Location"), "/target");

    auto follow = std::make_shared<HttpRequest>("GET", server_.Url("/redirect"));
    follow->followRedirects = true;
    http_.Send(follow);
    PumpUntilDone(http_, follow);
    EXPECT_EQ(follow->status, 200);
    EXPECT_EQ(follow->body, "target");
    // Only the final answer's headers remain.
    EXPECT_EQ(follow->Header("Location"), "");
}

TEST_F(HttpClientTest, ResponseOverTheLimitFails) {
    // The two routes reach the limit in different ways. /big announces 4096 bytes up front, while
    // the chunked one has to be counted as it arrives: two pieces make exactly 1024, which is
    // still allowed, and the third makes 1536.
    for (const char* path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        auto request = std::make_shared<HttpRequest>("GET", server_.Url(path));
        request->maxResponseBytes = 1024;
        http_.Send(request);
        PumpUntilDone(http_, request);

        ASSERT_TRUE(request->IsDone());
        EXPECT_FALSE(request->Succeeded());
        EXPECT_TRUE(request->IsNetworkError());
        // The server did answer 200, but an answer cut off at the limit is reported as a failure
        // with no status and no partial body.
        EXPECT_EQ(request->status, 0);
        EXPECT_TRUE(request->body.empty());
        EXPECT_NE(request->error.find("larger than 1024 bytes"), std::string::npos) << request->error;
    }

    // The client-wide limit applies when the request sets none; under it all arrives.
    http_.SetMaxResponseBytes(8192);
    auto fits = http_.Get(server_.Url("/big-chunked"));
    PumpUntilDone(http_, fits);
    EXPECT_TRUE(fits->Succeeded()) << fits->error;
    EXPECT_EQ(fits->body.size(), 4096u);
}

TEST_F(HttpClientTest, LogLinesLeaveCredentialsOut) {
    std::vector<std::string> lines;
    auto token = Log::OnMessage().Subscribe(
        [&](LogType, const std::string& message, const std::string&) { lines.push_back(message); });
    // Keeps the expected failure out of the test output. Listeners still receive the lines.
    Log::SetEchoToStderr(false);
    auto url = server_.Url("/big?key=SECRET-KEY&token=T0K");
    // Puts a user name and password in front of the host, so the address carries secrets in two
    // places: before the host and in the query.
    url.insert(url.find("127.0.0.1"), "user:PASSW0RD@");
    auto request = std::make_shared<HttpRequest>("GET", url);
    // 16 bytes are far fewer than the 4096 sent, so the request fails and there is something to
    // log. Without a line, the checks below would have nothing to look at.
    request->maxResponseBytes = 16;
    http_.Send(request);
    PumpUntilDone(http_, request);
    Log::SetEchoToStderr(true);
    Log::OnMessage().Unsubscribe(token);

    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find("PASSW0RD"), std::string::npos) << line;
        // The host must remain, so that a log line still tells which server failed.
        EXPECT_NE(line.find("127.0.0.1"), std::string::npos) << line;
    }
}

TEST_F(HttpClientTest, SilentServerHitsTotalTimeoutWhileFramesGoOn) {
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    http_.SetTotalTimeout(300ms);
    auto req = http_.Get(silent.Url());

    http_.Pump();
    EXPECT_FALSE(req->IsDone()) << "the first frame waited for the answer";
    // The 1 is the pump made by hand above. More than 2 frames in total shows that Pump kept
    // returning during the 300 ms instead of waiting them out.
    int frames = 1 + PumpUntilDone(http_, req);

    ASSERT_TRUE(req->IsDone());
    EXPECT_GT(frames, 2);
    EXPECT_TRUE(req->IsNetworkError());
    EXPECT_EQ(req->status, 0);
    // The kernel accepts the connection, so this is the limit on the whole exchange and not a
    // failed connect.
    EXPECT_NE(req->error.find("timed out"), std::string::npos) << req->error;
}

TEST_F(HttpClientTest, PerRequestTimeoutOverridesTheClient) {
    SilentServer silent;
    // The client's own timeout is left alone, so this request can end in time through its own
    // setting alone.
    auto request = std::make_shared<HttpRequest>("GET", silent.Url());
    request->totalTimeout = 200ms;  // the client's 30 s default would outlast the test
    http_.Send(request);
    PumpUntilDone(http_, request);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_NE(request->error.find("timed out"), std::string::npos) << request->error;
}

TEST_F(HttpClientTest, ClosedPortIsANetworkError) {
    auto req = http_.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    PumpUntilDone(http_, req);

    ASSERT_TRUE(req->IsDone());
    EXPECT_TRUE(req->IsNetworkError());
    EXPECT_FALSE(req->Succeeded());
    // No answer came, so there is no status; the error text is what tells the caller why.
    EXPECT_EQ(req->status, 0);
    EXPECT_FALSE(req->error.empty());
}

TEST_F(HttpClientTest, RequestsThatMustNotLeaveFailOnTheNextPump) {
    Log::SetEchoToStderr(false);
    struct Case {
        const char* name;
        std::shared_ptr<HttpRequest> request;
    };
    auto injected = std::make_shared<HttpRequest>("GET", server_.Url("/echo"));
    // Sent as it stands, the line break would end this header and start a second one named
    // X-Forged.
    injected->requestHeaders = {{"X-Name", "ok\r\nX-Forged: 1"}};
    auto badName = std::make_shared<HttpRequest>("GET", server_.Url("/echo"));
    badName->requestHeaders = {{"Bad Name", "v"}};
    // The method goes into the first line of the request, so blanks and line breaks in it could
    // spell out a request line of their own.
    auto badMethod = std::make_shared<HttpRequest>("GET /x HTTP/1.1\r\n", server_.Url("/echo"));
    auto file = std::make_shared<HttpRequest>("GET", "file:///etc/hostname");
    for (const Case& c : {Case{"header with line break", injected}, Case{"header name with blank", badName},
                          Case{"method", badMethod}, Case{"file address", file}}) {
        SCOPED_TRACE(c.name);
        bool called = false;
        // The callback refers to a local of this loop pass, so the request is pumped to its end
        // before the pass is over.
        c.request->onComplete = [&](HttpRequest&) { called = true; };
        http_.Send(c.request);
        // Even a request refused on sight waits for Pump. Code that sends it therefore need not
        // expect its callback to run in the middle of Send.
        EXPECT_FALSE(c.request->IsDone()) << "completions arrive in Pump only";
        PumpUntilDone(http_, c.request);
        EXPECT_TRUE(called);
        EXPECT_TRUE(c.request->IsNetworkError());
        EXPECT_EQ(c.request->status, 0);
    }
    Log::SetEchoToStderr(true);
    // The server saw none of them; they were stopped before anything went out.
    EXPECT_EQ(hits_.load(), 0);
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllCompleteInsidePump) {
    constexpr int kCount = 40;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    int callbacks = 0;
    bool inPump = false;
    bool allInPump = true;
    const auto mainThread = std::this_thread::get_id();
    for (int i = 0; i < kCount; ++i) {
        auto req = http_.Get(server_.Url("/echo?n=" + std::to_string(i)));
        // Set after Get has already sent the request, which works because completion waits for the
        // next Pump.
        req->onComplete = [&](HttpRequest& done) {
            ++callbacks;
            // Once false, the flag stays false, so a single callback outside Pump, on another
            // thread or ahead of the done state fails the test.
            allInPump = allInPump && inPump && std::this_thread::get_id() == mainThread && done.IsDone();
        };
        requests.push_back(req);
    }
    // Requests count as in flight from the moment they are sent, before the first Pump.
    EXPECT_EQ(http_.InFlight(), static_cast<std::size_t>(kCount));

    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Written out instead of using PumpUntil, because the flag has to be true exactly while Pump
    // runs.
    while (callbacks < kCount && std::chrono::steady_clock::now() < deadline) {
        inPump = true;
        http_.Pump();
        inPump = false;
        std::this_thread::sleep_for(1ms);
    }

    EXPECT_EQ(callbacks, kCount);
    EXPECT_EQ(http_.InFlight(), 0u);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(requests[i]->Succeeded()) << i << ": " << requests[i]->error;
        // Checks that answers were not mixed up: request 7 must get back the query 7.
        EXPECT_EQ(Json(requests[i])["query"], std::to_string(i));
    }
}

TEST_F(HttpClientTest, CancelEndsOneRequestWithoutItsCallback) {
    auto held = http_.Get(server_.Url("/held"));
    auto other = http_.Get(server_.Url("/echo?n=7"));
    bool heldCalled = false;
    held->onComplete = [&](HttpRequest&) { heldCalled = true; };
    // The held route does not touch the counter, so a hit means that the other request has reached
    // the server.
    PumpUntil(http_, [&] { return hits_.load() > 0; });

    EXPECT_TRUE(http_.Cancel(held));
    // Cancelling takes effect at once, with no Pump in between. The request ends as both cancelled
    // and a network error, with status 0.
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(held->IsCancelled());
    EXPECT_TRUE(held->IsNetworkError());
    EXPECT_EQ(held->status, 0);
    EXPECT_FALSE(http_.Cancel(held)) << "a second cancel has nothing to end";

    PumpUntilDone(http_, other);
    // Lets the held handler send its answer after all; the pumps that follow give it the chance to
    // reach the cancelled request, whose callback must stay silent.
    gate_.Open();
    for (int i = 0; i < 20; ++i)
        http_.Pump();
    EXPECT_FALSE(heldCalled);
    EXPECT_TRUE(other->Succeeded()) << other->error;
    EXPECT_FALSE(http_.Cancel(other)) << "already done";
    EXPECT_EQ(http_.InFlight(), 0u);
}

TEST_F(HttpClientTest, CallbacksMaySendAndCancel) {
    SilentServer silent;
    // This server does not answer, so the request is still in flight when the callback below
    // cancels it.
    auto stuck = http_.Get(silent.Url());
    std::shared_ptr<HttpRequest> second;
    auto first = http_.Get(server_.Url("/echo?n=1"));
    // Runs inside Pump, so it both removes a request and adds one while the client is handing out
    // results. Pump has to cope with its set of requests changing under it.
    first->onComplete = [&](HttpRequest&) {
        http_.Cancel(stuck);
        second = http_.Get(server_.Url("/echo?n=2"));
    };
    // The pointer is null until the first callback has run, so it is tested before it is used.
    PumpUntil(http_, [&] { return second && second->IsDone(); });

    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Succeeded()) << second->error;
    EXPECT_EQ(Json(second)["query"], "2");
    EXPECT_TRUE(stuck->IsCancelled());
}

TEST_F(HttpClientTest, ADoneRequestCanBeSentAgain) {
    auto req = http_.Get(server_.Url("/status/404"));
    PumpUntilDone(http_, req);
    ASSERT_EQ(req->status, 404);

    req->url = server_.Url("/status/200");
    http_.Send(req);
    // Sending resets the object at once, before any Pump, so a caller cannot take the old 404 for
    // the new answer.
    EXPECT_FALSE(req->IsDone());
    EXPECT_EQ(req->status, 0) << "the old answer is cleared";
    PumpUntilDone(http_, req);
    EXPECT_EQ(req->status, 200);
    EXPECT_EQ(req->body, "body of 200");
}

TEST_F(HttpClientTest, ClosingTheClientEndsWhatIsInFlight) {
    SilentServer silent;
    std::shared_ptr<HttpRequest> req;
    bool called = false;
    {
        // Lives in an inner scope so that its destructor runs while the request is still waiting
        // for an answer.
        HttpClient local;
        req = local.Get(silent.Url());
        req->onComplete = [&](HttpRequest&) { called = true; };
        local.Pump();
    }
    // The shared pointer keeps the request alive after the client has gone. Whoever holds it sees
    // a finished request with a network error and does not wait for ever.
    EXPECT_TRUE(req->IsDone());
    EXPECT_TRUE(req->IsNetworkError());
    // The destructor skips the callback, just as Cancel does.
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace halvory
