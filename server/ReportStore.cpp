/*
 * Keeps reports, scores and per-level counters in one SQLite database and reads them back as
 * boards, counts and a text summary. Open creates the tables, and Store writes everything
 * belonging to one report in a single transaction, so a failure leaves no part of it behind.
 * Statement wraps each prepared query, while Exec runs plain SQL such as the transaction commands.
 * The public methods share one connection and take mutex_ around it; without an open database they
 * return a failure or an empty result.
 */
#include "ReportStore.h"

#include <chrono>
#include <ctime>

namespace halvory::server {
namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    // If the SQL cannot be prepared, stmt_ stays null and ok() is false. SQLite accepts a null
    // statement in finalize and answers binds on it with an error code, so callers may bind first
    // and test ok() afterwards.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters count from 1, while the columns read by Text and Int count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries can be bound.
    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t number) {
        sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    int Step() { return sqlite3_step(stmt_); }
    // Copies the value, because SQLite's pointer is good only until the next step or finalize. The
    // byte count is asked for after the text, since fetching the text may convert the value. NULL
    // reads as an empty string.
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The result must fit in the 32-byte buffer including its end; strftime leaves the contents
// undefined otherwise.
std::string UtcStamp(const char* pattern) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, pattern, &tm);
    return buffer;
}

// Pads the minutes to two digits: 125 gives "2:05h".
std::string FormatMinutes(int64_t minutes) {
    std::string rest = std::to_string(minutes % 60);
    if (rest.size() < 2)
        rest = "0" + rest;
    return std::to_string(minutes / 60) + ":" + rest + "h";
}

// Runs at each Open, so every statement has to tolerate an existing database; a column added here
// will not reach a table that is already there. The primary keys of scores and level_stats are
// what the ON CONFLICT clauses in Store rely on. The scores_rank index follows the order Board
// asks for, sparing a sort.
constexpr const char* kSchema = R"sql(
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
)sql";

}  // namespace

ReportStore::~ReportStore() {
    if (db_)
        sqlite3_close(db_);
}

// Runs one or more statements separated by ';'. It does not lock: the caller holds mutex_ and has
// made sure db_ is open. SQLite allocates the message, so it goes back through sqlite3_free, which
// accepts null.
bool ReportStore::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = message ? message : "unknown database error";
    sqlite3_free(message);
    return false;
}

bool ReportStore::Open(const std::filesystem::path& file, std::string* error) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up when SQLite then cannot
    // open the file.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. Its message must be copied
        // before the close, and db_ reset so that the other methods see no database.
        if (error)
            *error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
        if (db_)
            sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to five seconds for a lock held by another connection before giving up. With WAL,
    // readers do not block the writer, and synchronous=FULL syncs the log at each commit, so a
    // report that was acknowledged survives a power cut.
    sqlite3_busy_timeout(db_, 5000);
    return Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error) && Exec(kSchema, error);
}

bool ReportStore::Store(const StoredReport& report, std::string* error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        if (error)
            *error = "no database";
        return false;
    }
    // IMMEDIATE takes the write lock at once, so a busy database is noticed here and not halfway
    // through the inserts.
    if (!Exec("BEGIN IMMEDIATE", error))
        return false;
    // The message is read before the rollback, because sqlite3_errmsg describes the most recent
    // call.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + sqlite3_errmsg(db_);
        Exec("ROLLBACK", nullptr);
        return false;
    };
    // Taken once so the report's day, its receive time and the score's upload time agree. The
    // first ten characters are the day.
    const std::string now = UtcStamp("%Y-%m-%d %H:%M:%S");
    {
        Statement insert(db_,
                         "INSERT INTO reports(kind, day, received_at, device_id, error_message, fields) "
                         "VALUES(?, ?, ?, ?, ?, ?)");
        if (!insert.ok() || insert.Bind(1, report.kind)
                                    .Bind(2, now.substr(0, 10))
                                    .Bind(3, now)
                                    .Bind(4, report.deviceId)
                                    .Bind(5, report.errorMessage)
                                    .Bind(6, report.fields)
                                    .Step() != SQLITE_DONE)
            return fail("storing the report");
    }
    // Adds one per id in the list, so an id given twice would count twice; SplitIds removes
    // repeats beforehand. An id seen for the first time gets a row whose other counter starts at
    // 0.
    auto count = [&](const std::vector<std::string>& ids, const char* sql) {
        for (const std::string& id : ids) {
            Statement upsert(db_, sql);
            if (!upsert.ok() || upsert.Bind(1, id).Step() != SQLITE_DONE)
                return false;
        }
        return true;
    };
    if (!count(report.openedLevels,
               "INSERT INTO level_stats(level_id, opened) VALUES(?, 1) "
               "ON CONFLICT(level_id) DO UPDATE SET opened = opened + 1") ||
        !count(report.completedLevels,
               "INSERT INTO level_stats(level_id, completed) VALUES(?, 1) "
               "ON CONFLICT(level_id) DO UPDATE SET completed = completed + 1"))
        return fail("counting the levels");
    // One row per board and device: a later upload replaces the earlier one entirely, even when
    // its time is worse, and takes a new upload time for breaking ties.
    if (report.score) {
        const StoredReport::Score& s = *report.score;
        Statement upsert(
            db_,
            "INSERT INTO scores(board, device_key, username, minutes, hints, language, uploaded_at) "
            "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(board, device_key) DO UPDATE SET "
            "username = excluded.username, minutes = excluded.minutes, hints = excluded.hints, "
            "language = excluded.language, uploaded_at = excluded.uploaded_at");
        if (!upsert.ok() || upsert.Bind(1, s.board)
                                    .Bind(2, s.deviceKey)
                                    .Bind(3, s.username)
                                    .Bind(4, s.minutes)
                                    .Bind(5, s.hints)
                                    .Bind(6, s.language)
                                    .Bind(7, now)
                                    .Step() != SQLITE_DONE)
            return fail("storing the score");
    }
    // A failed commit can leave the transaction open, and the next BEGIN would then be refused,
    // hence the rollback.
    if (!Exec("COMMIT", error)) {
        Exec("ROLLBACK", nullptr);
        return false;
    }
    return true;
}

std::vector<BoardEntry> ReportStore::Board(const std::string& board, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<BoardEntry> entries;
    if (!db_)
        return entries;
    // Fewest minutes come first. Equal times are ranked by the earlier upload, then by rowid,
    // because uploaded_at has a resolution of only one second.
    Statement query(db_,
                    "SELECT username, minutes FROM scores WHERE board = ? "
                    "ORDER BY minutes ASC, uploaded_at ASC, rowid ASC LIMIT ?");
    query.Bind(1, board).Bind(2, static_cast<int64_t>(limit));
    while (query.ok() && query.Step() == SQLITE_ROW)
        entries.push_back({query.Text(0), query.Int(1)});
    return entries;
}

// Returns 0 for an unknown kind, and also when there is no database or the query fails.
int64_t ReportStore::CountReports(const std::string& kind) {
    std::lock_guard lock(mutex_);
    if (!db_)
        return 0;
    Statement query(db_, "SELECT count(*) FROM reports WHERE kind = ?");
    query.Bind(1, kind);
    return query.ok() && query.Step() == SQLITE_ROW ? query.Int(0) : 0;
}

std::string ReportStore::Summary() {
    std::string out;
    // Board takes mutex_ itself, so this method locks it only after both boards are done. A report
    // stored in between can therefore appear in the counts below but not on the boards.
    for (const char* board : {"PC", "Mobile"}) {
        const std::vector<BoardEntry> entries = Board(board, 10);
        out += std::string("Board ") + board + " (best " + std::to_string(entries.size()) + ")\n";
        int place = 1;
        for (const BoardEntry& entry : entries)
            out += "  " + std::to_string(place++) + ". " + entry.username + "  " +
                   FormatMinutes(entry.minutes) + "\n";
    }
    std::lock_guard lock(mutex_);
    if (!db_)
        return out;
    out += "Reports per day\n";
    {
        // Days are stored as year, month and day with fixed widths, so sorting the text in
        // descending order puts the newest first.
        Statement query(db_,
                        "SELECT day, kind, count(*) FROM reports GROUP BY day, kind ORDER BY day DESC, kind");
        while (query.ok() && query.Step() == SQLITE_ROW)
            out += "  " + query.Text(0) + "  " + query.Text(1) + "  " + std::to_string(query.Int(2)) + "\n";
    }
    out += "Top errors\n";
    {
        Statement query(db_,
                        "SELECT error_message, count(*) AS n FROM reports WHERE kind = 'error' "
                        "GROUP BY error_message ORDER BY n DESC, error_message LIMIT 10");
        while (query.ok() && query.Step() == SQLITE_ROW) {
            // Grouping used the full message, so two errors that differ only after 160 bytes still
            // get separate lines. Line breaks and tabs become blanks to keep each error on one
            // line.
            std::string message = query.Text(0).substr(0, 160);
            for (char& c : message) {
                if (c == '\n' || c == '\r' || c == '\t')
                    c = ' ';
            }
            out += "  " + std::to_string(query.Int(1)) + "x  " + message + "\n";
        }
    }
    out += "Most opened levels\n";
    {
        Statement query(
            db_,
            "SELECT level_id, opened, completed FROM level_stats ORDER BY opened DESC, level_id LIMIT 10");
        while (query.ok() && query.Step() == SQLITE_ROW)
            out += "  " + query.Text(0) + "  opened " + std::to_string(query.Int(1)) +
                   ", completed without hints " + std::to_string(query.Int(2)) + "\n";
    }
    return out;
}

}  // namespace halvory::server
