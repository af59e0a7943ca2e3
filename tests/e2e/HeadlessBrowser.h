#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace halvory::test {

// A headless Chromium showing one page, driven over its DevTools protocol: evaluate a
// script in the page, take a screenshot. Found on PATH or at $HALVORY_CHROMIUM.
class HeadlessBrowser {
public:
    // The browser's path, or empty when none is installed.
    static std::string Find();

    HeadlessBrowser();
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Starts the browser on `url` (1280 x 720); false, with the reason, when it cannot.
    bool Open(const std::string& url, std::string* error);
    // The value of `expression` in the page as text (JSON for anything but a string);
    // nullopt when the page cannot be asked.
    std::optional<std::string> Evaluate(const std::string& expression);
    // Waits until `expression` is true in the page.
    bool WaitFor(const std::string& expression, double seconds);
    bool Screenshot(const std::filesystem::path& file);

private:
    struct Session;
    std::optional<std::string> Call(const std::string& method, const std::string& paramsJson);

    TempDir profile_;
    pid_t pid_ = -1;
    std::unique_ptr<Session> session_;
    int nextId_ = 1;
};

}  // namespace halvory::test
