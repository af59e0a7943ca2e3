/*
 * Runs HTTP requests on libcurl's multi interface without blocking, driven by the frame loop's
 * network pump. Send resets a request, builds a Transfer around a curl handle and registers it;
 * Pump lets curl work, Finish copies each result into its request, and Pump then marks the request
 * done and calls its callback. Requests that fail before they start wait in the same `ready` list,
 * so their callbacks also run from Pump and not inside Send. Each send gets a serial number, by
 * which an answer left over from a cancelled send is told apart from a newer one. Nothing here is
 * locked, so a client and its requests belong to one thread.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <climits>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/runtime/FrameLoop.h"

namespace halvory {

namespace {

constexpr long kMaxRedirects = 5;
// Curl can be built with other schemes, such as file or ftp; this list holds for the request's own
// address and for redirect targets alike.
constexpr const char* kProtocols = "http,https";

// The one piece of process-wide state. Never cleaned up: other static objects may still
// hold clients while the process exits, and the OS reclaims everything anyway.
bool EnsureCurlGlobal() {
    // The static runs the setup once, on the first call, and remembers the result; a failure is
    // not tried again.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Query strings carry API keys and tokens; they stay out of the log.
std::string RedactUrl(std::string_view url) {
    std::size_t cut = url.find_first_of("?#");
    std::string_view base = url.substr(0, cut);
    std::size_t scheme = base.find("://");
    std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    std::size_t at = base.find('@', hostStart);
    std::size_t slash = base.find('/', hostStart);
    std::string out;
    // An '@' counts as the end of a login only before the first slash. u:p@host/a?k=1 becomes
    // host/a?..., while host/@name stays as it is.
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        out.append(base.substr(0, hostStart));
        out.append(base.substr(at + 1));
    } else {
        out.append(base);
    }
    if (cut != std::string_view::npos)
        out.append("?...");
    return out;
}

// The characters HTTP allows in a token. Blanks, colons, control characters and bytes above 0x7f
// fail, whatever the locale.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsValidHeaderName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        if (!IsTokenChar(c))
            return false;
    }
    return true;
}

// A line break in a value would let outside text forge further header lines.
bool IsValidHeaderValue(std::string_view value) {
    // The length of 3 is given because the set itself holds a NUL, at which a plain literal would
    // end. A NUL in the value would also cut the line short, as curl takes it as a C string.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Capitals only: "get" is refused. Send compares the method with "GET", "HEAD" and "POST" exactly
// and relies on this.
bool IsValidMethod(std::string_view method) {
    if (method.empty())
        return false;
    for (char c : method) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Header names ignore case, so a caller's "content-type" is found too and keeps the client from
// adding a second one.
bool HasHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (EqualsIgnoreAsciiCase(header.first, name))
            return true;
    }
    return false;
}

// Line ends are trimmed at the back as well, because curl hands over header lines with their CR
// LF. The result points into the caller's text.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string Escape(const std::string& text) {
    if (text.empty())
        return {};
    // Curl takes the length as an int; a longer text gives an empty string, as a failed escape
    // does. Passing the length lets a NUL inside the text be escaped as %00 instead of ending it.
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    // The handle argument is unused by libcurl's escaper.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped)
        return {};
    std::string out(escaped);
    // The string was allocated by libcurl and has to be released by it.
    curl_free(escaped);
    return out;
}

// The first positive of the request's own value, the client's, the built-in default.
long EffectiveMs(std::chrono::milliseconds own, std::chrono::milliseconds client,
                 std::chrono::milliseconds builtIn) {
    // With 0 for the request and 5000 for the client the result is 5000. The cap below matters
    // where long is narrower than the duration's count.
    auto ms = own.count() > 0 ? own : (client.count() > 0 ? client : builtIn);
    if (ms.count() > LONG_MAX)
        return LONG_MAX;
    return static_cast<long>(ms.count());
}

}  // namespace

// What one send needs while curl works on it. Curl holds plain pointers to this object, its error
// buffer and its header list, so it must not move in memory and is kept behind a unique_ptr.
// `request` keeps the caller's object alive even if the caller lets go of it.
struct HttpClient::Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Bytes allowed for the body and, counted separately, for the headers.
    std::size_t limit = 0;
    std::size_t headerBytes = 0;
    // Set when a callback below stops the transfer, so that Finish can tell this from other write
    // errors.
    bool tooLarge = false;
    std::string body;
    HttpHeaders headers;

    // The easy handle goes first because it still refers to the header list. A handle registered
    // with the multi must be removed from it before this runs; Finish, Cancel and the client's
    // destructor do so.
    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headerList)
            curl_slist_free_all(headerList);
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::size_t bytes = size * count;
        // Written as a subtraction so that it cannot overflow: the body never exceeds the limit.
        // With a limit of 100 and 90 bytes stored, 10 more fit and 11 end the transfer.
        if (bytes > self->limit - self->body.size()) {
            self->tooLarge = true;
            return 0;  // curl ends the transfer with a write error
        }
        self->body.append(data, bytes);
        return bytes;
    }

    // Curl calls this once per complete header line. "Content-Type: text/html" is stored as the
    // pair "Content-Type" and "text/html"; returning the full byte count tells curl to go on.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::size_t bytes = size * count;
        // Headers count against the same bound, so endless header lines cannot grow us either.
        if (bytes > self->limit - self->headerBytes) {
            self->tooLarge = true;
            return 0;
        }
        // The count is not reset when a redirect starts a new response, so the headers of the
        // whole chain share one limit.
        self->headerBytes += bytes;
        std::string_view line(data, bytes);
        if (line.starts_with("HTTP/")) {
            // A new response (after a redirect or a 100 Continue): only the last one counts.
            self->headers.clear();
            return bytes;
        }
        // A line that starts with a blank continues the previous header's value and is joined to
        // it with one space; with no header before it, it is dropped.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            std::string_view more = TrimSpaces(line);
            if (!self->headers.empty() && !more.empty()) {
                self->headers.back().second.append(" ").append(more);
            }
            return bytes;
        }
        // The first colon splits the line, so a value may hold colons itself. The blank line that
        // ends the headers has none and is skipped.
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return bytes;
        self->headers.emplace_back(std::string(TrimSpaces(line.substr(0, colon))),
                                   std::string(TrimSpaces(line.substr(colon + 1))));
        return bytes;
    }
};

// A sent request sits in `transfers` while curl works on it and moves to `ready` once its outcome
// is known; one that fails at the start goes straight to `ready`.
struct HttpClient::Impl {
    // Null when curl could not create it; Send then fails each request at the start.
    CURLM* multi = nullptr;
    // Keyed by the request's address, which stays valid because the Transfer holds a shared_ptr to
    // it.
    std::unordered_map<const HttpRequest*, std::unique_ptr<Transfer>> transfers;
    // Answers filled in and waiting for delivery at the end of the next (or current) Pump,
    // with the send they answer.
    std::vector<std::pair<std::shared_ptr<HttpRequest>, std::uint64_t>> ready;
    // Raised before use, so the first send gets 1.
    std::uint64_t lastSerial = 0;
    // True while Pump runs, callbacks included.
    bool pumping = false;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()), userAgent_("Halvory/" HALVORY_VERSION) {
    if (!EnsureCurlGlobal())
        Log::Error("HttpClient: curl_global_init failed");
    impl_->multi = curl_multi_init();
    if (!impl_->multi)
        Log::Error("HttpClient: curl_multi_init failed; every request will fail");
    AttachToCurrentFrame();
}

void HttpClient::AttachToCurrentFrame() {
    FrameLoop* loop = FrameLoop::Current();
    // The loop's id tells whether the client is already subscribed, so repeated calls are cheap
    // and a new loop is picked up. The subscription captures `this`, so the client must stay at
    // its address.
    if (!loop || attachedLoop_ == loop->id())
        return;
    attachedLoop_ = loop->id();
    pump_ = Subscription(loop->OnPump(), [this] { Pump(); });
}

// Ends what is still open without calling a single callback. Curl wants this order: handles leave
// the multi, are cleaned up with their transfers, and the multi goes last.
HttpClient::~HttpClient() {
    for (auto& [key, transfer] : impl_->transfers) {
        if (impl_->multi)
            curl_multi_remove_handle(impl_->multi, transfer->easy);
        auto& request = *transfer->request;
        request.status = 0;
        request.error = "HTTP client closed";
        request.done_ = true;
        // The caller may keep the request longer than the client; without an owner it points to
        // nothing stale and can be sent through another client.
        request.owner_ = nullptr;
        request.onComplete = nullptr;
    }
    impl_->transfers.clear();
    for (auto& [request, serial] : impl_->ready) {
        // Passes over entries that Cancel has finished or a later send has replaced. The others
        // keep the status and error already filled in, but their callback is dropped.
        if (request->done_ || request->sendSerial_ != serial)
            continue;
        request->done_ = true;
        request->owner_ = nullptr;
        request->onComplete = nullptr;
    }
    impl_->ready.clear();
    if (impl_->multi)
        curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, HttpHeaders headers) {
    auto request = std::make_shared<HttpRequest>("GET", url);
    request->requestHeaders = std::move(headers);
    // No answer is delivered before a later Pump, so the caller can still set onComplete on the
    // returned request.
    return Send(std::move(request));
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(const std::string& url, const HttpFormFields& fields,
                                                  HttpHeaders headers) {
    auto request = std::make_shared<HttpRequest>("POST", url);
    request->requestHeaders = std::move(headers);
    if (!HasHeader(request->requestHeaders, "Content-Type")) {
        request->requestHeaders.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    request->requestBody = EncodeForm(fields);
    return Send(std::move(request));
}

std::shared_ptr<HttpRequest> HttpClient::PostJson(const std::string& url, std::string rawJson,
                                                  HttpHeaders headers) {
    auto request = std::make_shared<HttpRequest>("POST", url);
    request->requestHeaders = std::move(headers);
    // Without this header curl would label the body of a POST as a form.
    if (!HasHeader(request->requestHeaders, "Content-Type")) {
        request->requestHeaders.emplace_back("Content-Type", "application/json");
    }
    request->requestBody = std::move(rawJson);
    return Send(std::move(request));
}

// Keeps the order of the fields and any repeated keys. The pairs q = "a b" and n = "1" give
// q=a%20b&n=1.
std::string HttpClient::EncodeForm(const HttpFormFields& fields) {
    EnsureCurlGlobal();
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty())
            out.push_back('&');
        out.append(Escape(key)).push_back('=');
        out.append(Escape(value));
    }
    return out;
}

// Leaves the request undone and queues it under its current serial, so Send must have assigned the
// serial already. The next Pump delivers the error like any other answer.
void HttpClient::FailAtStart(const std::shared_ptr<HttpRequest>& request, std::string why) {
    request->status = 0;
    request->error = std::move(why);
    impl_->ready.emplace_back(request, request->sendSerial_);
}

// Returns the pointer it was given in every case. Failures are not thrown or returned but show up
// in `error`, and onComplete hears of them from Pump.
std::shared_ptr<HttpRequest> HttpClient::Send(std::shared_ptr<HttpRequest> request) {
    if (!request)
        return request;
    // The owner is set from Send until delivery or cancelling, by whichever client took the
    // request. A second send leaves the running one untouched.
    if (request->owner_) {
        Log::Warning("HttpClient: request sent again while in flight: " + RedactUrl(request->url));
        return request;
    }
    // A client made before the loop started is picked up by its first request.
    AttachToCurrentFrame();
    // Clears the previous answer, so a finished request object can be sent again.
    request->status = 0;
    request->body.clear();
    request->headers.clear();
    request->error.clear();
    request->done_ = false;
    request->cancelled_ = false;
    // Owner and serial are set before the first failure exit: FailAtStart queues the serial, and
    // Cancel accepts only requests this client owns.
    request->owner_ = this;
    request->sendSerial_ = ++impl_->lastSerial;

    if (!impl_->multi) {
        FailAtStart(request, "HTTP client unavailable");
        return request;
    }
    if (!IsValidMethod(request->method)) {
        Log::Warning("HttpClient: invalid method for " + RedactUrl(request->url));
        FailAtStart(request, "invalid HTTP method");
        return request;
    }
    // Checked here because curl would send a line break inside a header as it stands.
    for (const auto& [name, value] : request->requestHeaders) {
        if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) {
            Log::Warning("HttpClient: invalid request header for " + RedactUrl(request->url));
            FailAtStart(request, "invalid request header");
            return request;
        }
    }

    // Owned locally until curl has accepted the handle, so each early return below frees the
    // handle and the header list.
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    // The request's limit wins, then the client's, then the default: 0 and 1000 give 1000.
    transfer->limit = request->maxResponseBytes > 0
                          ? request->maxResponseBytes
                          : (maxResponseBytes_ > 0 ? maxResponseBytes_ : kDefaultMaxResponseBytes);
    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        FailAtStart(request, "curl_easy_init failed");
        return request;
    }
    CURL* easy = transfer->easy;
    // Stays valid after the unique_ptr moves into the map, since only the pointer moves and not
    // the object.
    Transfer* raw = transfer.get();

    bool ok = true;
    // Gathers failures so that one check after the last option is enough. Among the options,
    // CURLOPT_PRIVATE is how Pump finds the Transfer again, and CURLOPT_NOSIGNAL keeps curl from
    // using signals, which are process-wide.
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_PRIVATE, raw));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, raw->errorBuffer));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw));
    set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader));
    set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, raw));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         EffectiveMs(request->connectTimeout, connectTimeout_, kDefaultConnectTimeout)));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         EffectiveMs(request->totalTimeout, totalTimeout_, kDefaultTotalTimeout)));
    // Rejects an announced oversize body before any of it arrives; OnBody catches the rest.
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(raw->limit)));
    set(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request->followRedirects ? 1L : 0L));
    set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects));
    if (!userAgent_.empty())
        set(curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent_.c_str()));

    const std::string& method = request->method;
    const bool hasBody = !request->requestBody.empty();
    if (method == "GET" && !hasBody) {
        set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    } else if (method == "HEAD") {
        set(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
    } else {
        // A POST gets its body fields even when empty. For other methods a body makes curl prepare
        // a POST, so a GET with a body comes here too and is renamed below. The size must be set
        // before the copy, because curl uses it to know how much to copy.
        if (method == "POST" || hasBody) {
            set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(request->requestBody.size())));
            // Copied, so the caller may reuse the request's fields while it is in flight.
            set(curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request->requestBody.data()));
        }
        // Changes only the method word that is sent, not how curl handles the transfer.
        if (method != "POST")
            set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str()));
    }

    for (const auto& [name, value] : request->requestHeaders) {
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // Curl copies the line. On failure it returns null and leaves the old list as it was, so
        // the result is checked before it replaces the list's head.
        curl_slist* next = curl_slist_append(raw->headerList, line.c_str());
        if (!next) {
            ok = false;
            break;
        }
        raw->headerList = next;
    }
    // A name with a colon and nothing after it tells curl to leave out its own header of that
    // name. An Expect header from the caller is respected.
    if (hasBody && !HasHeader(request->requestHeaders, "Expect")) {
        // Some servers never answer 100-continue; curl would then stall a second per POST.
        if (curl_slist* next = curl_slist_append(raw->headerList, "Expect:"))
            raw->headerList = next;
    }
    if (raw->headerList)
        set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, raw->headerList));

    if (!ok) {
        FailAtStart(request, "could not prepare HTTP request");
        return request;
    }
    // This only registers the handle; the sending and receiving happen in Pump.
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        FailAtStart(request, "could not start HTTP request");
        return request;
    }
    // Stored only once curl has accepted it, so every entry of `transfers` is registered with the
    // multi and can be removed from it.
    impl_->transfers.emplace(request.get(), std::move(transfer));
    return request;
}

// Turns curl's result into the request's answer: either a status above 0, or an error with status
// 0 and nothing else. A 404 or 500 is an answer and not an error. `transfer` no longer exists when
// this returns.
void HttpClient::Finish(Transfer& transfer, int curlCode) {
    // A copy of the shared_ptr, because the Transfer that holds the other one is destroyed below.
    std::shared_ptr<HttpRequest> request = transfer.request;
    auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // Curl reports 0 when no response status was received.
        if (status > 0) {
            request->status = static_cast<int>(status);
            request->body = std::move(transfer.body);
            request->headers = std::move(transfer.headers);
        } else {
            request->error = "no HTTP status in the answer";
        }
    } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // Reached when a callback above stopped the transfer or curl refused an announced size;
        // curl's own text for the first case would only speak of a failed write.
        request->error = "response larger than " + std::to_string(transfer.limit) + " bytes";
        Log::Warning("HttpClient: " + request->error + " from " + RedactUrl(request->url));
    } else {
        // The buffer holds the more exact message, but curl does not fill it for every failure.
        request->error = transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer)
                                                         : std::string(curl_easy_strerror(code));
    }
    if (!request->error.empty()) {
        request->status = 0;
        request->body.clear();
        request->headers.clear();
    }
    // The handle has to leave the multi before erasing the Transfer cleans it up.
    curl_multi_remove_handle(impl_->multi, transfer.easy);
    // Read before `request` is moved into the list.
    std::uint64_t serial = request->sendSerial_;
    impl_->transfers.erase(request.get());  // destroys `transfer`
    impl_->ready.emplace_back(std::move(request), serial);
}

// One step of network work without waiting, then delivery of the answers that are ready. Without a
// frame loop the owner has to call it.
void HttpClient::Pump() {
    if (impl_->pumping) {
        Log::Warning("HttpClient: Pump called from a completion callback; ignored");
        return;
    }
    // Most frames nothing is in flight and nothing waits to be delivered.
    if (impl_->transfers.empty() && impl_->ready.empty())
        return;
    impl_->pumping = true;
    if (impl_->multi && !impl_->transfers.empty()) {
        int running = 0;
        // OnBody and OnHeader run inside this call.
        CURLMcode mc = curl_multi_perform(impl_->multi, &running);
        if (mc != CURLM_OK)
            Log::Warning(std::string("HttpClient: ") + curl_multi_strerror(mc));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(impl_->multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (!transfer)
                continue;
            // The result is read from `message` before the call, because removing the handle in
            // Finish may free the message.
            Finish(*transfer, static_cast<int>(message->data.result));
        }
    }

    // Callbacks may send or cancel requests; they see a consistent client.
    std::vector<std::pair<std::shared_ptr<HttpRequest>, std::uint64_t>> batch;
    // The swap leaves an empty list for what callbacks send. A request that fails at the start and
    // is sent again from its own callback thus waits for the next Pump instead of looping in this
    // one.
    batch.swap(impl_->ready);
    for (auto& [request, serial] : batch) {
        // Cancelled (and perhaps sent again) by an earlier callback of this batch.
        if (request->done_ || request->sendSerial_ != serial)
            continue;
        // Marked done and released before the callback runs, so the callback may send the same
        // request again. Say serial 7 was cancelled and sent again as 8: the entry for 7 is passed
        // over above, and 8 is delivered by its own entry.
        request->done_ = true;
        request->owner_ = nullptr;
        // Moved out so that the callback can set a new onComplete for a resend without destroying
        // the function that is running.
        auto callback = std::move(request->onComplete);
        request->onComplete = nullptr;
        if (!callback)
            continue;
        // An exception that got out would skip the rest of the batch and leave `pumping` set, so
        // later calls would be ignored.
        try {
            callback(*request);
        } catch (const std::exception& e) {
            Log::Exception(e, "HTTP completion callback");
        } catch (...) {
            Log::Error("HTTP completion callback: unknown exception");
        }
    }
    impl_->pumping = false;
}

// Stops a request without calling its callback. False for null, for a request that is already
// done, its own running callback included, and for one this client does not own.
bool HttpClient::Cancel(const std::shared_ptr<HttpRequest>& request) {
    if (!request || request->done_ || request->owner_ != this)
        return false;
    auto found = impl_->transfers.find(request.get());
    // Not found when the request failed at the start or its answer already waits for delivery.
    if (found != impl_->transfers.end()) {
        curl_multi_remove_handle(impl_->multi, found->second->easy);
        impl_->transfers.erase(found);
    }
    // An answer still waiting in the ready list is skipped there: the request is done.
    request->status = 0;
    request->body.clear();
    request->headers.clear();
    request->error = "cancelled";
    request->cancelled_ = true;
    request->done_ = true;
    request->owner_ = nullptr;
    request->onComplete = nullptr;
    return true;
}

void HttpClient::CancelAll() {
    // Collected first because Cancel erases from `transfers`, which would upset a loop over it. A
    // request that turns up twice does no harm, as the second Cancel returns false.
    std::vector<std::shared_ptr<HttpRequest>> all;
    for (auto& [key, transfer] : impl_->transfers)
        all.push_back(transfer->request);
    for (auto& entry : impl_->ready)
        all.push_back(entry.first);
    for (auto& request : all)
        Cancel(request);
}

// Counts answers that wait for delivery as well as running transfers. Entries are passed over by
// the same test as in Pump, so a request cancelled and sent again counts once.
std::size_t HttpClient::InFlight() const {
    std::size_t waiting = 0;
    for (const auto& [request, serial] : impl_->ready) {
        if (!request->done_ && request->sendSerial_ == serial)
            ++waiting;
    }
    return impl_->transfers.size() + waiting;
}

}  // namespace halvory
