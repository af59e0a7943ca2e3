#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvory::server {

struct BoardEntry {
    std::string username;
    int64_t minutes = 0;
};

// What one accepted request writes, all of it in one transaction.
struct StoredReport {
    std::string kind;
    std::string fields;  // the form as received, re-encoded
    std::string deviceId;
    std::string errorMessage;
    std::vector<std::string> openedLevels, completedLevels;
    // For a score: the board's row for this device (replacing its earlier one).
    struct Score {
        std::string board, deviceKey, username, language;
        int64_t minutes = 0, hints = 0;
    };
    std::optional<Score> score;
};

// The server's SQLite database. Every write is one transaction committed to disk (WAL,
// synchronous FULL) before the request is answered, so a confirmed report survives a crash
// and a failed one leaves nothing behind. Thread-safe: one connection behind a lock.
class ReportStore {
public:
    ReportStore() = default;
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    bool Open(const std::filesystem::path& file, std::string* error);
    bool Store(const StoredReport& report, std::string* error);
    // Fewest minutes first; the earlier upload first among equals.
    std::vector<BoardEntry> Board(const std::string& board, int limit);
    int64_t CountReports(const std::string& kind);
    // The boards, the reports per day and kind, the most frequent errors, the most opened levels.
    std::string Summary();

private:
    bool Exec(const char* sql, std::string* error);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace halvory::server
