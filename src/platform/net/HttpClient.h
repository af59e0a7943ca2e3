#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/runtime/Event.h"

namespace halvory {

using HttpFormFields = std::vector<std::pair<std::string, std::string>>;

// Asynchronous HTTP(S) on the curl multi interface. Nothing here blocks: requests start on
// Send, make progress in Pump and complete there, on the calling thread. A client made or
// sending while a frame loop runs is pumped by that loop's network step, so owners never
// pump; without a loop (tools, tests) the owner calls Pump.
// Only http and https are spoken; redirects are not followed unless a request asks.
// Main thread only. Do not destroy the client from inside one of its completion callbacks.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout{30'000};
    // Bounds what one hostile or broken server can make us hold in memory.
    static constexpr std::size_t kDefaultMaxResponseBytes = 16u * 1024u * 1024u;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpRequest> Get(const std::string& url, HttpHeaders headers = {});
    // Body is `k=v&k=v` in the given order, each part percent-encoded.
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const HttpFormFields& fields,
                                          HttpHeaders headers = {});
    // Sends `rawJson` as it stands with Content-Type: application/json.
    std::shared_ptr<HttpRequest> PostJson(const std::string& url, std::string rawJson,
                                          HttpHeaders headers = {});
    // Starts a prepared request and returns it. A request that cannot start (bad method,
    // header with a line break, unsupported address) completes with an error on the next
    // Pump, like any other failure. Sending a request that is still in flight is refused.
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request);

    // Drives the transfers and delivers every completion that is ready.
    void Pump();

    // Ends a request that is not done yet: it becomes done and cancelled, with an error and
    // without its callback. Returns false when it was already done or not ours.
    bool Cancel(const std::shared_ptr<HttpRequest>& request);
    void CancelAll();

    std::size_t InFlight() const;

    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    void SetTotalTimeout(std::chrono::milliseconds timeout) { totalTimeout_ = timeout; }
    void SetMaxResponseBytes(std::size_t bytes) { maxResponseBytes_ = bytes; }
    // Sent unless a request sets its own User-Agent header.
    void SetUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }

    std::chrono::milliseconds ConnectTimeout() const { return connectTimeout_; }
    std::chrono::milliseconds TotalTimeout() const { return totalTimeout_; }
    std::size_t MaxResponseBytes() const { return maxResponseBytes_; }

    // The form-urlencoded body PostForm sends.
    static std::string EncodeForm(const HttpFormFields& fields);

private:
    struct Impl;
    struct Transfer;

    void AttachToCurrentFrame();
    void Finish(Transfer& transfer, int curlCode);
    void FailAtStart(const std::shared_ptr<HttpRequest>& request, std::string why);

    std::unique_ptr<Impl> impl_;
    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
    std::chrono::milliseconds totalTimeout_ = kDefaultTotalTimeout;
    std::size_t maxResponseBytes_ = kDefaultMaxResponseBytes;
    std::string userAgent_;
    std::uint64_t attachedLoop_ = 0;
    Subscription pump_;
};

}  // namespace halvory
