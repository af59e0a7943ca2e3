/*
 * Starts a Chromium process on a page and steers it over the DevTools protocol. Open launches the
 * browser, learns its debugging port from a file in the profile folder, asks that port over HTTP
 * for the page's WebSocket address and connects. Evaluate, WaitFor and Screenshot then all go
 * through Call, which sends one JSON request and blocks until its reply comes, so Open must have
 * succeeded first. The process lives until the destructor kills it, even when Open fails after the
 * launch.
 */
#include "HeadlessBrowser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>  // before Boost 1.74's Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/text/Base64.h"

// POSIX leaves it to the program to declare this variable. It hands the test's environment on to
// the browser.
extern char** environ;

namespace halvory::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Json = nlohmann::json;

// Gives an empty string on failure, which the caller's JSON parser rejects like any other bad
// answer, so Open simply tries again.
std::string HttpGet(std::uint16_t port, const std::string& target) {
    net::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec)
        return {};
    // Beast writes the HTTP version as major times ten plus minor: 11 is HTTP/1.1.
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    http::write(stream, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response, ec);
    return ec ? std::string() : response.body();
}

}  // namespace

// Defined here so that Boost stays out of the header. The socket is built on io, so io must be
// declared first: it is then created before the socket and destroyed after it.
struct HeadlessBrowser::Session {
    net::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
};

std::string HeadlessBrowser::Find() {
    // A non-empty variable settles the matter: if its file cannot be executed the result is empty,
    // and PATH is not searched.
    if (const char* given = std::getenv("HALVORY_CHROMIUM"); given && *given)
        return access(given, X_OK) == 0 ? given : "";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin");
    // The folder's place in PATH counts before the name: with PATH=/a:/b, a google-chrome in /a
    // wins over a chromium in /b.
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
            const std::string file = dir + "/" + name;
            if (access(file.c_str(), X_OK) == 0)
                return file;
        }
    }
    return {};
}

// The constructor and destructor have to be defined where Session is complete, because the
// unique_ptr member needs its destructor.
HeadlessBrowser::HeadlessBrowser() = default;

HeadlessBrowser::~HeadlessBrowser() {
    session_.reset();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Collects the killed child so that no zombie remains. This also means the browser process
        // has ended before profile_, a member, is destroyed after this body.
        waitpid(pid_, nullptr, 0);
    }
}

// The error pointer must not be null, as failures write through it. The object keeps a single pid,
// so use one object per browser.
bool HeadlessBrowser::Open(const std::string& url, std::string* error) {
    const std::string browser = Find();
    if (browser.empty()) {
        *error = "no chromium on PATH";
        return false;
    }
    // Port 0 lets the browser pick a free port, so parallel tests do not collide. The private
    // profile folder keeps it apart from a user's own browser and is where the chosen port is
    // published.
    std::vector<std::string> args = {browser,
                                     "--headless=new",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--window-size=1280,720",
                                     "--remote-debugging-port=0",
                                     "--user-data-dir=" + profile_.Path().string()};
    if (geteuid() == 0)
        args.push_back("--no-sandbox");  // the browser refuses to start as root otherwise
    args.push_back(url);
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must be complete by now and outlive
    // the spawn. The list has to end with a null pointer.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = (profile_ / "browser.log").string();
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int spawned = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        // After a failed spawn the pid's content is not specified; -1 keeps the destructor from
        // killing a stranger.
        pid_ = -1;
        *error = "cannot start " + browser;
        return false;
    }

    // The browser writes the port it chose into its profile folder.
    std::uint16_t port = 0;
    // Both loops below share this limit: if the port takes 10 seconds to appear, 20 remain for the
    // page.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (port == 0 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream active(profile_ / "DevToolsActivePort");
        int value = 0;
        // The file may be missing or still empty at first. Reading then fails, and the next round
        // opens it anew.
        if (active >> value && value > 0)
            port = static_cast<std::uint16_t>(value);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string pageSocket;
    while (port != 0 && pageSocket.empty() && std::chrono::steady_clock::now() < deadline) {
        // With exceptions turned off, an unreadable answer becomes a discarded value that is not
        // an array, and the loop goes round again.
        const Json list = Json::parse(HttpGet(port, "/json/list"), nullptr, false);
        if (list.is_array()) {
            for (const Json& target : list) {
                if (target.value("type", "") == "page")
                    pageSocket = target.value("webSocketDebuggerUrl", "");
            }
        }
        if (pageSocket.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pageSocket.empty()) {
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        *error = "the browser's page did not come up: " + text.str().substr(0, 2000);
        return false;
    }
    // ws://127.0.0.1:PORT/devtools/page/ID
    const std::string path = pageSocket.substr(pageSocket.find('/', std::string("ws://").size()));
    session_ = std::make_unique<Session>();
    beast::error_code ec;
    beast::get_lowest_layer(session_->ws)
        .connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (!ec)
        session_->ws.handshake("127.0.0.1:" + std::to_string(port), path, ec);
    if (ec) {
        *error = "cannot reach the browser's page: " + ec.message();
        // Call takes a non-null session as connected, so a half-open one must not stay.
        session_.reset();
        return false;
    }
    // Raises the limit to 64 MiB, because a screenshot arrives as base64 text in a single message,
    // a third larger than the picture itself.
    session_->ws.read_message_max(64u << 20);
    return true;
}

std::optional<std::string> HeadlessBrowser::Call(const std::string& method, const std::string& paramsJson) {
    if (!session_)
        return std::nullopt;
    const int id = nextId_++;
    // Both arguments are pasted in unescaped: the method must be a plain name and paramsJson
    // complete JSON.
    const std::string request =
        "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + paramsJson + "}";
    beast::error_code ec;
    beast::get_lowest_layer(session_->ws).expires_after(std::chrono::seconds(20));
    session_->ws.write(net::buffer(request), ec);
    while (!ec) {
        beast::flat_buffer buffer;
        session_->ws.read(buffer, ec);
        if (ec)
            break;
        const Json reply = Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
        // The page may send events between request and reply. They carry no id, read as -1 and are
        // skipped, since ids count up from 1.
        if (reply.is_object() && reply.value("id", -1) == id) {
            // A refused command is answered with an "error" member in place of "result".
            if (!reply.contains("result"))
                return std::nullopt;
            return reply["result"].dump();
        }
    }
    return std::nullopt;
}

std::optional<std::string> HeadlessBrowser::Evaluate(const std::string& expression) {
    const auto result =
        Call("Runtime.evaluate", Json{{"expression", expression}, {"returnByValue", true}}.dump());
    if (!result)
        return std::nullopt;
    const Json value = Json::parse(*result, nullptr, false);
    // Two levels are unwrapped: the reply to 1+2 looks like
    // {"result":{"type":"number","value":3}}. A script that threw adds exceptionDetails and counts
    // as no answer.
    if (!value.is_object() || value.contains("exceptionDetails") || !value.contains("result"))
        return std::nullopt;
    const Json& inner = value["result"];
    // An undefined result has no value. The page did answer, so this is an empty string and not
    // nullopt.
    if (!inner.contains("value"))
        return std::string();
    return inner["value"].is_string() ? inner["value"].get<std::string>() : inner["value"].dump();
}

bool HeadlessBrowser::WaitFor(const std::string& expression, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        // Boolean() turns any truthy value into the text "true". An expression that throws gives
        // nullopt and is retried, so it may name things the page has not created yet. As the loop
        // tests the time last, even zero seconds allow one try.
        if (Evaluate("Boolean(" + expression + ")") == "true")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool HeadlessBrowser::Screenshot(const std::filesystem::path& file) {
    const auto result = Call("Page.captureScreenshot", R"({"format":"png"})");
    if (!result)
        return false;
    const Json value = Json::parse(*result, nullptr, false);
    if (!value.is_object() || !value["data"].is_string())
        return false;
    const std::optional<std::string> png = Base64Decode(value["data"].get<std::string>());
    if (!png)
        return false;
    std::ofstream(file, std::ios::binary) << *png;
    return true;
}

}  // namespace halvory::test
