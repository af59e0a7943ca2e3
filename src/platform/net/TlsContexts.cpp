/*
 * Builds TLS client contexts that verify the server, and caches them for the whole process by
 * authorities file, under one mutex. Each call stamps the file's time and size, returns the cached
 * context when both still match, and otherwise loads the file anew and replaces its entry.
 */
#include "platform/net/TlsContexts.h"

#include <filesystem>
#include <mutex>
#include <vector>

namespace halvory {

namespace {

struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
};

// An empty name leaves the stamp at its defaults, so the system's context keeps matching its entry
// once it is loaded.
bool StampOf(const std::string& file, Stamp& stamp) {
    if (file.empty())
        return true;
    std::error_code ec;
    stamp.time = std::filesystem::last_write_time(file, ec);
    if (ec)
        return false;
    stamp.size = std::filesystem::file_size(file, ec);
    return !ec;
}

struct Entry {
    std::string file;
    Stamp stamp;
    std::shared_ptr<boost::asio::ssl::context> context;
};

}  // namespace

std::shared_ptr<boost::asio::ssl::context> TlsClientContext(const std::string& caFile, std::string& why) {
    namespace ssl = boost::asio::ssl;
    static std::mutex mutex;
    static std::vector<Entry> cache;

    Stamp stamp;
    // Stamped before loading: a file that changes in between is cached under its old stamp, so the
    // next call reads it again.
    const bool stamped = StampOf(caFile, stamp);
    std::lock_guard lock(mutex);
    for (const Entry& e : cache) {
        if (e.file == caFile && stamped && e.stamp == stamp)
            return e.context;
    }
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    boost::system::error_code ec;
    if (caFile.empty())
        context->set_default_verify_paths(ec);
    else
        context->load_verify_file(caFile, ec);
    if (ec) {
        why = ec.message();
        return nullptr;
    }
    context->set_verify_mode(ssl::verify_peer);
    if (stamped) {
        std::erase_if(cache, [&](const Entry& e) { return e.file == caFile; });
        cache.push_back({caFile, stamp, context});
    }
    return context;
}

}  // namespace halvory
