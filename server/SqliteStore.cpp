// The SQLite store: one file in WAL with synchronous FULL, one connection behind a lock. Several
// processes may share the file; BEGIN IMMEDIATE serialises their groups.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ReportStore.h"

namespace halvory::server {
namespace {

// Each migration brings the schema from the version before it to its own.
constexpr const char* kMigrations[] = {
    // 1: the first schema (a database written before versions existed already has it).
    R"sql(
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, device_key TEXT NOT NULL, username TEXT NOT NULL, minutes INTEGER NOT NULL,
  hints INTEGER NOT NULL, language TEXT NOT NULL, uploaded_at TEXT NOT NULL, PRIMARY KEY(board, device_key));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, minutes, uploaded_at);
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY, kind TEXT NOT NULL, day TEXT NOT NULL, received_at TEXT NOT NULL,
  device_id TEXT NOT NULL, error_message TEXT NOT NULL, fields TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS reports_kind_day ON reports(kind, day);
CREATE TABLE IF NOT EXISTS level_stats(
  level_id TEXT PRIMARY KEY, opened INTEGER NOT NULL DEFAULT 0, completed INTEGER NOT NULL DEFAULT 0);
)sql",
    // 2: the allowance of each address, shared by the processes on the file.
    R"sql(
CREATE TABLE rate_buckets(address TEXT PRIMARY KEY, tokens REAL NOT NULL, stamp REAL NOT NULL);
CREATE INDEX rate_buckets_stamp ON rate_buckets(stamp);
)sql",
};
static_assert(std::size(kMigrations) == ReportStore::kSchemaVersion);

class SqliteStore final : public ReportStore {
    static constexpr int kBusyMs = 10000;

public:
    ~SqliteStore() override {
        for (auto& [sql, stmt] : cache_)
            sqlite3_finalize(stmt);
        if (db_)
            sqlite3_close(db_);
    }

    bool Open(const std::string& file, std::string* error) {
        std::lock_guard lock(mutex_);
        if (!PrepareFile(file, error))
            return false;
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            *error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
            return false;
        }
        sqlite3_busy_timeout(db_, kBusyMs);
        return SwitchToWal(error) && Exec("PRAGMA synchronous=FULL;", error) && Migrate(error);
    }

    bool Commit(std::vector<Write>& writes, const RateRule& rule, std::string* error) override {
        std::lock_guard lock(mutex_);
        if (!Exec("BEGIN IMMEDIATE", error))
            return false;
        if (!Apply(writes, rule, error) || !Exec("COMMIT", error)) {
            Exec("ROLLBACK", nullptr);
            return false;
        }
        return true;
    }

    std::vector<BoardEntry> Board(const std::string& board, int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<BoardEntry> entries;
        sqlite3_stmt* query = Prepare(
            "SELECT username, minutes FROM scores WHERE board = ? "
            "ORDER BY minutes ASC, uploaded_at ASC, rowid ASC LIMIT ?");
        if (!query)
            return entries;
        Bind(query, 1, board);
        sqlite3_bind_int64(query, 2, limit);
        while (sqlite3_step(query) == SQLITE_ROW)
            entries.push_back({Text(query, 0), sqlite3_column_int64(query, 1)});
        sqlite3_reset(query);
        return entries;
    }

    int64_t CountReports(const std::string& kind) override {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* query = Prepare("SELECT count(*) FROM reports WHERE kind = ?");
        if (!query)
            return 0;
        Bind(query, 1, kind);
        const int64_t count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : 0;
        sqlite3_reset(query);
        return count;
    }

    int SchemaVersion() override {
        std::lock_guard lock(mutex_);
        return ReadVersion();
    }

protected:
    std::vector<DayCount> ReportsPerDay() override {
        std::lock_guard lock(mutex_);
        std::vector<DayCount> rows;
        Query("SELECT day, kind, count(*) FROM reports GROUP BY day, kind ORDER BY day DESC, kind",
              [&](sqlite3_stmt* q) {
                  rows.push_back({Text(q, 0), Text(q, 1), sqlite3_column_int64(q, 2)});
              });
        return rows;
    }
    std::vector<ErrorCount> TopErrors(int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<ErrorCount> rows;
        Query(
            "SELECT error_message, count(*) AS n FROM reports WHERE kind = 'error' "
            "GROUP BY error_message ORDER BY n DESC, error_message LIMIT " +
                std::to_string(limit),
            [&](sqlite3_stmt* q) {
                rows.push_back({Text(q, 0), sqlite3_column_int64(q, 1)});
            });
        return rows;
    }
    std::vector<LevelCount> TopLevels(int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<LevelCount> rows;
        Query("SELECT level_id, opened, completed FROM level_stats ORDER BY opened DESC, level_id LIMIT " +
                  std::to_string(limit),
              [&](sqlite3_stmt* q) {
                  rows.push_back({Text(q, 0), sqlite3_column_int64(q, 1), sqlite3_column_int64(q, 2)});
              });
        return rows;
    }

private:
    // The file and any folder made for it are the owner's only: they hold device ids, names and
    // logs. An existing file that others could read is closed to them.
    static bool PrepareFile(const std::string& file, std::string* error) {
        const std::filesystem::path path(file);
        std::vector<std::filesystem::path> made;
        for (std::filesystem::path p = path.parent_path(); !p.empty() && !std::filesystem::exists(p);
             p = p.parent_path())
            made.push_back(p);
        if (!made.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(path.parent_path(), ec);
            if (ec) {
                *error = "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
                return false;
            }
            for (const std::filesystem::path& p : made)
                ::chmod(p.c_str(), 0700);
        }
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;  // sqlite3_open says why
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077))
            ::fchmod(fd, st.st_mode & 0700);
        ::close(fd);
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string side = file + suffix;
            if (::stat(side.c_str(), &st) == 0 && (st.st_mode & 077))
                ::chmod(side.c_str(), st.st_mode & 0700);
        }
        return true;
    }

    // A fresh file turned to WAL by several servers at once answers "locked" at once, without asking
    // the busy handler, so the switch is tried again for as long as a busy statement would wait.
    bool SwitchToWal(std::string* error) {
        for (int waited = 0;; waited += 5) {
            if (Exec("PRAGMA journal_mode=WAL;", error))
                return true;
            const int code = sqlite3_errcode(db_);
            if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited >= kBusyMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool Exec(const std::string& sql, std::string* error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        if (error)
            *error = message ? message : "unknown database error";
        sqlite3_free(message);
        return false;
    }

    int ReadVersion() {
        int version = -1;
        Query("SELECT version FROM schema_version",
              [&](sqlite3_stmt* q) { version = sqlite3_column_int(q, 0); });
        return version;
    }

    bool Migrate(std::string* error) {
        if (!Exec("BEGIN IMMEDIATE", error))
            return false;
        auto fail = [&] {
            Exec("ROLLBACK", nullptr);
            return false;
        };
        if (!Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)", error))
            return fail();
        int version = ReadVersion();
        if (version < 0) {
            if (!Exec("INSERT INTO schema_version VALUES(0)", error))
                return fail();
            version = 0;
        }
        if (version > kSchemaVersion) {
            *error = "the database has schema version " + std::to_string(version) + ", newer than this " +
                     "server's " + std::to_string(kSchemaVersion) + ": run a newer halvory-server";
            return fail();
        }
        for (int next = version + 1; next <= kSchemaVersion; ++next) {
            if (!Exec(kMigrations[next - 1], error) ||
                !Exec("UPDATE schema_version SET version = " + std::to_string(next), error)) {
                *error = "migrating to schema version " + std::to_string(next) + ": " + *error;
                return fail();
            }
        }
        return Exec("COMMIT", error) || fail();
    }

    sqlite3_stmt* Prepare(const std::string& sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end())
            return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        cache_.emplace(sql, stmt);
        return stmt;
    }

    static void Bind(sqlite3_stmt* stmt, int index, const std::string& text) {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    static std::string Text(sqlite3_stmt* stmt, int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                    : std::string();
    }

    template <typename Row>
    void Query(const std::string& sql, Row row) {
        sqlite3_stmt* query = Prepare(sql);
        if (!query)
            return;
        while (sqlite3_step(query) == SQLITE_ROW)
            row(query);
        sqlite3_reset(query);
    }

    // One statement run to its end; false (with why) when it fails.
    bool Run(sqlite3_stmt* stmt, const char* what, std::string* error) {
        const bool ok = stmt && sqlite3_step(stmt) == SQLITE_DONE;
        if (!ok && error)
            *error = std::string(what) + ": " + sqlite3_errmsg(db_);
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        return ok;
    }

    bool TakeTokens(std::vector<Write>& writes, const RateRule& rule, std::string* error) {
        const double now = EpochSeconds();
        for (const auto& [address, wanted] : AddressCounts(writes)) {
            double tokens = rule.burst;
            sqlite3_stmt* read = Prepare("SELECT tokens, stamp FROM rate_buckets WHERE address = ?");
            if (!read)
                return Run(nullptr, "reading an allowance", error);
            Bind(read, 1, address);
            if (sqlite3_step(read) == SQLITE_ROW)
                tokens = std::min(rule.burst,
                                  sqlite3_column_double(read, 0) +
                                      std::max(0.0, now - sqlite3_column_double(read, 1)) * rule.perSecond);
            sqlite3_reset(read);
            const int granted = std::min(wanted, static_cast<int>(std::floor(tokens)));
            sqlite3_stmt* write =
                Prepare("INSERT OR REPLACE INTO rate_buckets(address, tokens, stamp) VALUES(?, ?, ?)");
            if (write) {
                Bind(write, 1, address);
                sqlite3_bind_double(write, 2, tokens - granted);
                sqlite3_bind_double(write, 3, now);
            }
            if (!Run(write, "keeping an allowance", error))
                return false;
            GrantTokens(writes, address, granted, tokens - granted, rule);
        }
        // A bucket left alone long enough is full again, no different from none.
        if (++groups_ % 1024 == 0) {
            sqlite3_stmt* prune = Prepare("DELETE FROM rate_buckets WHERE stamp < ?");
            if (prune)
                sqlite3_bind_double(prune, 1, now - rule.burst / rule.perSecond - 1);
            if (!Run(prune, "forgetting full allowances", error))
                return false;
        }
        return true;
    }

    bool Apply(std::vector<Write>& writes, const RateRule& rule, std::string* error) {
        if (rule.perSecond > 0 && !TakeTokens(writes, rule, error))
            return false;
        const BatchRows rows = GroupBatch(writes);
        const std::string now = UtcNow();
        for (const StoredReport* report : rows.reports) {
            sqlite3_stmt* insert = Prepare(
                "INSERT INTO reports(kind, day, received_at, device_id, error_message, fields) "
                "VALUES(?, ?, ?, ?, ?, ?)");
            if (insert) {
                Bind(insert, 1, report->kind);
                Bind(insert, 2, now.substr(0, 10));
                Bind(insert, 3, now);
                Bind(insert, 4, report->deviceId);
                Bind(insert, 5, report->errorMessage);
                Bind(insert, 6, report->fields);
            }
            if (!Run(insert, "storing the report", error))
                return false;
        }
        for (const BatchRows::Level& level : rows.levels) {
            sqlite3_stmt* upsert = Prepare(
                "INSERT INTO level_stats(level_id, opened, completed) VALUES(?, ?, ?) "
                "ON CONFLICT(level_id) DO UPDATE SET opened = opened + excluded.opened, "
                "completed = completed + excluded.completed");
            if (upsert) {
                Bind(upsert, 1, level.id);
                sqlite3_bind_int64(upsert, 2, level.opened);
                sqlite3_bind_int64(upsert, 3, level.completed);
            }
            if (!Run(upsert, "counting the levels", error))
                return false;
        }
        for (const StoredReport::Score* s : rows.scores) {
            sqlite3_stmt* upsert = Prepare(
                "INSERT INTO scores(board, device_key, username, minutes, hints, language, uploaded_at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(board, device_key) DO UPDATE SET "
                "username = excluded.username, minutes = excluded.minutes, hints = excluded.hints, "
                "language = excluded.language, uploaded_at = excluded.uploaded_at");
            if (upsert) {
                Bind(upsert, 1, s->board);
                Bind(upsert, 2, s->deviceKey);
                Bind(upsert, 3, s->username);
                sqlite3_bind_int64(upsert, 4, s->minutes);
                sqlite3_bind_int64(upsert, 5, s->hints);
                Bind(upsert, 6, s->language);
                Bind(upsert, 7, now);
            }
            if (!Run(upsert, "storing the score", error))
                return false;
        }
        return true;
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, sqlite3_stmt*> cache_;
    uint64_t groups_ = 0;
};

}  // namespace

std::unique_ptr<ReportStore> OpenSqliteStore(const std::string& file, std::string* error) {
    auto store = std::make_unique<SqliteStore>();
    std::string why;
    if (!store->Open(file, &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return store;
}

}  // namespace halvory::server
