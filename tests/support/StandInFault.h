#pragma once

#include "support/LocalHttpServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace halvory::test {

// How a stand-in of an outside service misbehaves on one endpoint.
enum class Fault {
    None,
    Slow,       // answers normally after the plan's delay
    Fail,       // status 500
    Malformed,  // status 200 with a body that is not JSON
    Drop,       // closes the connection without an answer
    Challenge,  // status 403 with a bot check page, as a site's protection serves it
    Refuse,     // status 403
    RateLimit,  // status 429 with Retry-After: 2
    Endless,    // status 200 and a body that never ends
    Drip,       // status 200 and a body of a byte every 50 ms, for as long as it is read
    Huge,       // status 200 and a 12 MB body, far above any real answer
};

struct FaultPlan {
    Fault fault = Fault::None;
    std::chrono::milliseconds delay{0};
    int times = -1;  // requests it applies to; -1: all
};

// One endpoint's fault plan, set by the test and read by the server's threads.
class FaultSwitch {
public:
    void Set(FaultPlan plan) {
        std::lock_guard guard(lock_);
        plan_ = plan;
    }
    void Set(Fault fault, std::chrono::milliseconds delay = {}, int times = -1) {
        Set({fault, delay, times});
    }

    // Applies the plan to one request. True when the fault took over the answer; false when
    // the handler answers (after a delay, for Slow). A slow answer gives up when `stopping`.
    bool Apply(httplib::Response& res, const std::atomic<bool>& stopping) {
        FaultPlan plan;
        {
            std::lock_guard guard(lock_);
            if (plan_.times == 0)
                plan_.fault = Fault::None;
            plan = plan_;
            if (plan_.times > 0)
                --plan_.times;
        }
        switch (plan.fault) {
            case Fault::None:
                return false;
            case Fault::Slow: {
                const auto until = std::chrono::steady_clock::now() + plan.delay;
                while (!stopping && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return false;
            }
            case Fault::Fail:
                res.status = 500;
                res.set_content("internal error", "text/plain");
                return true;
            case Fault::Malformed:
                res.status = 200;
                res.set_content("{\"continuationContents\": [unterminated", "application/json");
                return true;
            case Fault::Challenge:
                res.status = 403;
                res.set_header("cf-mitigated", "challenge");
                res.set_content(
                    "<!DOCTYPE html><html><head><title>Just a moment...</title></head><body>"
                    "<script src=\"/cdn-cgi/challenge-platform/h/g/orchestrate/chl_page/v1\">"
                    "</script></body></html>",
                    "text/html");
                return true;
            case Fault::Refuse:
                res.status = 403;
                res.set_content(R"({"message":"Forbidden"})", "application/json");
                return true;
            case Fault::RateLimit:
                res.status = 429;
                res.set_header("Retry-After", "2");
                res.set_content(R"({"message":"Too Many Requests"})", "application/json");
                return true;
            case Fault::Endless:
                res.set_chunked_content_provider(
                    "application/json", [&stopping](std::size_t, httplib::DataSink& sink) {
                        static const std::string chunk(64 * 1024, '[');
                        return !stopping && sink.write(chunk.data(), chunk.size());
                    });
                return true;
            case Fault::Drip:
                res.set_chunked_content_provider(
                    "application/json", [&stopping](std::size_t, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        return !stopping && sink.write("{", 1);
                    });
                return true;
            case Fault::Huge:
                // Announced and streamed, never compressed whole: a loaded core would spend
                // longer than the client's time limit squeezing 12 MB before the first byte.
                res.set_content_provider(
                    12u << 20, "application/json",
                    [&stopping](std::size_t, std::size_t length, httplib::DataSink& sink) {
                        static const std::string chunk(64 * 1024, ' ');
                        return !stopping && sink.write(chunk.data(), std::min(length, chunk.size()));
                    });
                return true;
            case Fault::Drop:
                res.set_content_provider("application/json",
                                         [](std::size_t, httplib::DataSink&) { return false; });
                return true;
        }
        return false;
    }

private:
    std::mutex lock_;
    FaultPlan plan_;
};

}  // namespace halvory::test
