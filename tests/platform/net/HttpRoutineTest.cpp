/*
 * Checks that answers from a local HTTP server reach the game inside its frames, both to a
 * coroutine and to a callback, while the frames go on running. The server handles requests on its
 * own threads; the test thread moves a manual clock and steps the loop. Neither test pumps the
 * client, so delivery rests on the loop alone. The client is made before the scenes and loops and
 * outlives them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "support/LocalHttpServer.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;

// Sends one request from its start routine and counts its updates meanwhile, so a test can tell
// how many frames ran before the answer. It holds the client by reference, so the client must
// outlive the node.
class Fetcher : public Behaviour {
public:
    Fetcher(HttpClient& http, std::string url) : http_(http), url_(std::move(url)) {}

    int updates = 0;
    // Stays at -1 until the answer comes, so it cannot be taken for an answer before the first
    // update.
    int updatesWhenAnswered = -1;
    bool finished = false;
    std::string body;

protected:
    void Start() override { StartRoutine(Fetch()); }
    void Update() override { ++updates; }

private:
    Routine Fetch() {
        auto req = http_.Get(url_);
        // The routine gives control back to the loop here and goes on once the request is done.
        // The request stays alive as a local of the suspended coroutine.
        co_await req->Wait();
        updatesWhenAnswered = updates;
        body = req->body;
        finished = true;
    }

    HttpClient& http_;
    std::string url_;
};

TEST(HttpRoutineTest, RoutineAwaitsRequestWhileFramesRun) {
    // Both values are shared between the test thread and the server's thread, hence atomic. They
    // are declared before the server because its handler refers to them.
    std::atomic<bool> release{false};
    std::atomic<int> asked{0};
    test::LocalHttpServer server;
    server.Server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        while (!release)
            std::this_thread::sleep_for(1ms);
        res.set_content("answer", "text/plain");
    });
    ASSERT_TRUE(server.Start());

    HttpClient http;
    {
        Scene scene("HttpRoutine");
        ManualClock clock;
        // Made before the loop: its first request puts it in the loop's network step.
        FrameLoop loop(scene, clock);
        auto* fetcher = scene.CreateNode("fetcher")->AddComponent<Fetcher>(http, server.Url("/slow"));

        // One limit covers both waits below, so the whole exchange has at most 20 seconds.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        auto step = [&] {
            clock.Advance(1.0 / 60.0);
            loop.Step();
            std::this_thread::sleep_for(1ms);
        };
        // The server holds its answer until the game has run a good number of frames.
        while ((asked == 0 || fetcher->updates < 30) && std::chrono::steady_clock::now() < deadline)
            step();
        // The request is still held back after 30 updates, which shows that the frames did not
        // wait for it.
        EXPECT_FALSE(fetcher->finished);
        release = true;
        while (!fetcher->finished && std::chrono::steady_clock::now() < deadline)
            step();

        ASSERT_TRUE(fetcher->finished);
        EXPECT_EQ(fetcher->body, "answer");
        // The answer was released only after 30 updates had been counted, so the count noted on
        // its arrival cannot be lower.
        EXPECT_GE(fetcher->updatesWhenAnswered, 30);
    }
    release = true;
}

// Records where in the frame things happen.
class FrameOrder : public Behaviour {
public:
    explicit FrameOrder(std::string& log) : log_(log) {}

protected:
    void Update() override { log_ += "U"; }
    void LateUpdate() override { log_ += "L"; }

private:
    std::string& log_;
};

TEST(HttpRoutineTest, AnswersArriveInTheNetworkStepOfEveryLoopWithoutTheOwnerPumping) {
    test::LocalHttpServer server;
    server.Server().Get(
        "/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("a", "text/plain"); });
    ASSERT_TRUE(server.Start());

    // Made outside the loop of runs, so the second frame loop has to deliver for a client that
    // already served the first.
    HttpClient http;
    // Two loops one after the other, as a game restart makes them.
    for (int run = 0; run < 2; ++run) {
        Scene scene("NetworkStep");
        ManualClock clock;
        FrameLoop loop(scene, clock);
        std::string log;
        scene.CreateNode("order")->AddComponent<FrameOrder>(log);
        auto req = http.Get(server.Url("/a"));
        req->onComplete = [&](HttpRequest& done) { log += "[" + done.body + "]"; };
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!req->IsDone() && std::chrono::steady_clock::now() < deadline) {
            // Cleared before each step, so at the end the log holds only the frame in which the
            // answer came.
            log.clear();
            clock.Advance(1.0 / 60.0);
            loop.Step();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(req->IsDone()) << "run " << run;
        // The body arrives after Update and before LateUpdate of the same frame. Code that reads
        // an answer in LateUpdate can count on this order.
        EXPECT_EQ(log, "U[a]L") << "run " << run;
    }
}

}  // namespace
}  // namespace halvory
