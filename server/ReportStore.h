#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::server {

struct BoardEntry {
    std::string username;
    int64_t minutes = 0;
};

// What one accepted request writes.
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

// The allowance of one address: `perSecond` requests on average, `burst` at once. Kept in the
// database, so every process on it shares each address's allowance.
struct RateRule {
    double perSecond = 0;  // 0: no limit
    double burst = 1;
};

// One request of a group commit. Each takes a token from its address's allowance; an allowed
// one with a report stores it.
struct Write {
    std::string address;
    const StoredReport* report = nullptr;  // null: it only counts against the allowance
    bool allowed = true;                   // out
    int retryAfter = 0;                    // out: seconds, when refused
};

// The server's database: SQLite in a file, or PostgreSQL shared by several server processes.
// The schema is versioned and brought up to date by Open. Each Commit is one transaction,
// durable when it returns true, so a confirmed report survives a crash and a failed group
// leaves nothing behind. Thread-safe.
class ReportStore {
public:
    virtual ~ReportStore() = default;

    // A "postgresql://" or "postgres://" address (libpq's URI), or else an SQLite file.
    static bool IsPostgres(std::string_view target);
    // nullptr (and why) when the database cannot be opened or migrated.
    static std::unique_ptr<ReportStore> Open(const std::string& target, std::string* error);
    // The schema version this build writes.
    static constexpr int kSchemaVersion = 2;

    virtual bool Commit(std::vector<Write>& writes, const RateRule& rule, std::string* error) = 0;
    // One report, outside any allowance.
    bool Store(const StoredReport& report, std::string* error);

    // Fewest minutes first; the earlier upload first among equals.
    virtual std::vector<BoardEntry> Board(const std::string& board, int limit) = 0;
    virtual int64_t CountReports(const std::string& kind) = 0;
    virtual int SchemaVersion() = 0;
    // The boards, the reports per day and kind, the most frequent errors, the most opened levels;
    // control characters in stored text are shown escaped.
    std::string Summary();

protected:
    struct DayCount {
        std::string day, kind;
        int64_t count = 0;
    };
    struct ErrorCount {
        std::string message;
        int64_t count = 0;
    };
    struct LevelCount {
        std::string level;
        int64_t opened = 0, completed = 0;
    };
    virtual std::vector<DayCount> ReportsPerDay() = 0;
    virtual std::vector<ErrorCount> TopErrors(int limit) = 0;
    virtual std::vector<LevelCount> TopLevels(int limit) = 0;
};

std::unique_ptr<ReportStore> OpenSqliteStore(const std::string& file, std::string* error);
std::unique_ptr<ReportStore> OpenPostgresStore(const std::string& uri, std::string* error);

// Text safe to print on a terminal: control characters, C1 controls and bidirectional
// controls become escapes ("\n", "\x1b", "\u202e"), and a backslash is doubled.
std::string EscapeForTerminal(std::string_view text);

// The address with its password replaced by "***", for logs.
std::string RedactedTarget(const std::string& target);

// The batch's reports grouped as each table takes them, in a fixed order (so concurrent
// processes lock rows in the same order): the level counts per id, the last score per row.
struct BatchRows {
    struct Level {
        std::string id;
        int64_t opened = 0, completed = 0;
    };
    std::vector<const StoredReport*> reports;
    std::vector<Level> levels;
    std::vector<const StoredReport::Score*> scores;
};
// The reports of the allowed writes.
BatchRows GroupBatch(const std::vector<Write>& writes);
// Each address once, sorted, with how many of the writes it asks.
std::vector<std::pair<std::string, int>> AddressCounts(const std::vector<Write>& writes);

// Hands out the tokens an address was granted to its writes, in order; `tokensLeft` is what
// the address holds afterwards.
void GrantTokens(std::vector<Write>& writes, const std::string& address, int granted, double tokensLeft,
                 const RateRule& rule);

// UTC "yyyy-MM-dd HH:mm:ss".
std::string UtcNow();
// Seconds since the epoch, for the allowances (a wall clock, shared by every process).
double EpochSeconds();

}  // namespace halvory::server
