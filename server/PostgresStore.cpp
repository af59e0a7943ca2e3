// The PostgreSQL store, shared by any number of server processes. A group is one transaction of a
// few statements over arrays (one round trip each, whatever the group's size); rows are touched in
// a sorted order so two processes' groups wait for each other rather than deadlock.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "ReportStore.h"

namespace halvory::server {
namespace {

// The entry at index i takes a database from version i to i + 1, so order is fixed and new steps
// go at the end. A database records only its version number, so editing an entry has no effect
// where that step has already run. An entry may hold several statements because Migrate sends it
// with PQexec.
constexpr const char* kMigrations[] = {
    // 1: the first schema.
    R"sql(
CREATE TABLE scores(
  board TEXT NOT NULL, device_key TEXT NOT NULL, username TEXT NOT NULL, minutes BIGINT NOT NULL,
  hints BIGINT NOT NULL, language TEXT NOT NULL, uploaded_at TEXT NOT NULL,
  seq BIGINT GENERATED ALWAYS AS IDENTITY, PRIMARY KEY(board, device_key));
CREATE INDEX scores_rank ON scores(board, minutes, uploaded_at, seq);
CREATE TABLE reports(
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, kind TEXT NOT NULL, day TEXT NOT NULL,
  received_at TEXT NOT NULL, device_id TEXT NOT NULL, error_message TEXT NOT NULL, fields TEXT NOT NULL);
CREATE INDEX reports_kind_day ON reports(kind, day);
CREATE TABLE level_stats(
  level_id TEXT PRIMARY KEY, opened BIGINT NOT NULL DEFAULT 0, completed BIGINT NOT NULL DEFAULT 0);
)sql",
    // 2: the allowance of each address, shared by every process.
    R"sql(
CREATE TABLE rate_buckets(
  address TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL, stamp DOUBLE PRECISION NOT NULL,
  granted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX rate_buckets_stamp ON rate_buckets(stamp);
)sql",
};
// Migrate indexes the array with every version up to kSchemaVersion, so equal counts keep it in
// range. Adding a step without raising the constant stops the build.
static_assert(std::size(kMigrations) == ReportStore::kSchemaVersion);

// Any fixed number: the lock that lets one process at a time migrate.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7301046520871)";

// Takes the allowance of each address of the group in one statement. A new address starts with a
// full bucket; `granted` is what this group may use, `tokens` what is left. The database's clock
// is every process's clock.
constexpr const char* kTakeTokens = R"sql(
INSERT INTO rate_buckets AS b (address, tokens, stamp, granted)
SELECT a, $3::float8 - LEAST(w, floor($3::float8)), extract(epoch FROM clock_timestamp())::float8,
       LEAST(w, floor($3::float8))::int
FROM unnest($1::text[], $2::int[]) AS t(a, w)
ON CONFLICT (address) DO UPDATE SET
  granted = LEAST(excluded.granted,
                  floor(LEAST($3::float8, b.tokens + GREATEST(0, excluded.stamp - b.stamp) * $4::float8)))::int,
  tokens = LEAST($3::float8, b.tokens + GREATEST(0, excluded.stamp - b.stamp) * $4::float8) -
           LEAST(excluded.granted,
                 floor(LEAST($3::float8, b.tokens + GREATEST(0, excluded.stamp - b.stamp) * $4::float8))),
  stamp = GREATEST(b.stamp, excluded.stamp)
RETURNING address, granted, tokens
)sql";

// unnest walks the four arrays side by side, one row per position, so they must be equally long; a
// shorter one would be filled up with NULL, which the NOT NULL columns refuse. The day and the
// time are the same for the whole group.
constexpr const char* kInsertReports = R"sql(
INSERT INTO reports(kind, day, received_at, device_id, error_message, fields)
SELECT k, $1, $2, d, e, f FROM unnest($3::text[], $4::text[], $5::text[], $6::text[]) AS t(k, d, e, f)
)sql";

// Adds to the stored counts: 5 opened in the table and 2 in the group make 7. A level may appear
// only once in the arrays, because ON CONFLICT DO UPDATE refuses to change the same row twice in
// one statement.
constexpr const char* kCountLevels = R"sql(
INSERT INTO level_stats AS l (level_id, opened, completed)
SELECT * FROM unnest($1::text[], $2::bigint[], $3::bigint[])
ON CONFLICT (level_id) DO UPDATE SET opened = l.opened + excluded.opened,
                                     completed = l.completed + excluded.completed
)sql";

// The latest upload replaces the row for its board and device key, even when its minutes are
// worse. `seq` is not in the SET list, so a row keeps its first number. A board and key pair may
// appear only once per statement.
constexpr const char* kUpsertScores = R"sql(
INSERT INTO scores(board, device_key, username, minutes, hints, language, uploaded_at)
SELECT b, k, u, m, h, l, $1
FROM unnest($2::text[], $3::text[], $4::text[], $5::bigint[], $6::bigint[], $7::text[]) AS t(b, k, u, m, h, l)
ON CONFLICT (board, device_key) DO UPDATE SET username = excluded.username, minutes = excluded.minutes,
  hints = excluded.hints, language = excluded.language, uploaded_at = excluded.uploaded_at
)sql";

// An array literal of text values: each quoted, with '"' and '\' escaped.
class ArrayText {
public:
    // An empty `text_` marks the first element, which brings the opening brace. As each value is
    // quoted, commas, braces, an empty string and the word NULL all arrive as plain text. Adding
    // a"b and then c leaves {"a\"b","c" until Done closes it.
    void Add(std::string_view value) {
        text_ += text_.empty() ? "{\"" : ",\"";
        for (char c : value) {
            if (c == '"' || c == '\\')
                text_ += '\\';
            text_ += c;
        }
        text_ += '"';
    }
    // Integers need no quotes: 3 and then -1 build {3,-1 before Done.
    void Add(int64_t value) {
        text_ += text_.empty() ? "{" : ",";
        text_ += std::to_string(value);
    }
    // The opening brace comes only with a first element, so an array without elements has to be
    // spelled out here. `text_` itself is left open.
    std::string Done() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    std::string text_;
};

// Seventeen significant digits are enough for a double to be read back as exactly the same value.
// The longest such text, with sign and exponent, takes 24 characters and fits the buffer.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Owns one libpq result and clears it at the end of the scope. Copying is deleted because two
// owners would clear the same result twice.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // A statement without rows reports COMMAND_OK; a SELECT or a RETURNING clause reports
    // TUPLES_OK, even for zero rows. libpq reads a null result as a fatal error, so that gives
    // false too.
    bool Ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int Rows() const { return PQntuples(result_); }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<std::size_t>(PQgetlength(result_, row, column)));
    }
    // Exec asks for results in text format, so numbers arrive as decimal digits and have to be
    // parsed.
    int64_t Int(int row, int column) const {
        return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
    }
    double Real(int row, int column) const { return std::strtod(PQgetvalue(result_, row, column), nullptr); }
    // The five-character SQLSTATE of a failure. It is empty when the server sent none, as when the
    // connection broke, and then matches neither code that Commit looks for.
    std::string State() const {
        const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
        return state ? state : "";
    }

private:
    PGresult* result_;
};

// Holds one connection, which one call uses at a time: the overrides and Open lock `mutex_`, while
// the private helpers expect it to be held already. The mutex is not recursive, so a helper must
// not call a locking method.
class PostgresStore final : public ReportStore {
public:
    // libpq returns a connection object even when connecting failed, and that one needs PQfinish
    // as well.
    ~PostgresStore() override {
        if (conn_)
            PQfinish(conn_);
    }

    // Connects and brings the schema up to date. `error` is written without a check, so it must
    // not be null.
    bool Open(const std::string& uri, std::string* error) {
        std::lock_guard lock(mutex_);
        // Our name comes first, so one given in the address wins.
        const char* keys[] = {"application_name", "dbname", nullptr};
        // The final 1 of the connect call lets libpq expand the `dbname` value as a whole
        // connection string or URI, whose settings override keywords listed before it.
        const char* values[] = {"halvory-server", uri.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        // A null connection means libpq could not even allocate the object, so there is no message
        // to ask it for.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            *error = conn_ ? Trimmed(PQerrorMessage(conn_)) : "cannot connect";
            return false;
        }
        // "already exists, skipping" and the like are no news to the maker.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        return Migrate(error);
    }

    // Returns true once the group's transaction has committed, with `allowed` and `retryAfter`
    // telling what became of each write. Attempts run from 0 to 3, so a group gets four tries at
    // most.
    bool Commit(std::vector<Write>& writes, const RateRule& rule, std::string* error) override {
        std::lock_guard lock(mutex_);
        // A lost connection is made again and the group tried once more; two processes' groups
        // that still meet in a deadlock are tried again too.
        for (int attempt = 0;; ++attempt) {
            // An attempt that was rolled back may have marked writes as refused, while the tokens
            // it took went back with the rollback. Each attempt therefore starts from clean marks.
            for (Write& write : writes) {
                write.allowed = true;
                write.retryAfter = 0;
            }
            std::string state;
            if (TryCommit(writes, rule, error, &state))
                return true;
            if (attempt == 3)
                return false;
            // The connection is looked at before the SQLSTATE, since a lost connection may leave
            // no state. PQreset reconnects with the same parameters; if that fails too, the group
            // is given up at once.
            if (PQstatus(conn_) != CONNECTION_OK) {
                PQreset(conn_);
                if (PQstatus(conn_) != CONNECTION_OK)
                    return false;
            } else if (state != "40P01" && state != "40001") {
                // 40P01 is a detected deadlock and 40001 a serialization failure, both of which
                // can pass on another try. Other errors go back to the caller.
                return false;
            }
        }
    }

    // Fewer minutes rank higher, then the earlier upload, then the lower `seq`; the scores_rank
    // index has the same order. A failed query gives an empty list, just like a board without
    // scores.
    std::vector<BoardEntry> Board(const std::string& board, int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<BoardEntry> entries;
        const std::string count = std::to_string(limit);
        Result result(
            Exec("SELECT username, minutes FROM scores WHERE board = $1 ORDER BY minutes, uploaded_at, seq "
                 "LIMIT $2",
                 {board, count}));
        for (int row = 0; result.Ok() && row < result.Rows(); ++row)
            entries.push_back({result.Text(row, 0), result.Int(row, 1)});
        return entries;
    }

    // Gives 0 for a failed query as well as for a kind without reports.
    int64_t CountReports(const std::string& kind) override {
        std::lock_guard lock(mutex_);
        Result result(Exec("SELECT count(*) FROM reports WHERE kind = $1", {kind}));
        return result.Ok() && result.Rows() == 1 ? result.Int(0, 0) : 0;
    }

    // Gives -1 when the version cannot be read or the table does not hold exactly one row, which
    // keeps failure apart from version 0.
    int SchemaVersion() override {
        std::lock_guard lock(mutex_);
        Result result(Exec("SELECT version FROM schema_version", {}));
        return result.Ok() && result.Rows() == 1 ? static_cast<int>(result.Int(0, 0)) : -1;
    }

protected:
    // COLLATE "C" orders the kinds by their bytes, so the result does not depend on the locale of
    // the database.
    std::vector<DayCount> ReportsPerDay() override {
        std::lock_guard lock(mutex_);
        std::vector<DayCount> rows;
        Result result(
            Exec("SELECT day, kind, count(*) FROM reports GROUP BY day, kind ORDER BY day DESC, kind COLLATE "
                 "\"C\"",
                 {}));
        for (int row = 0; result.Ok() && row < result.Rows(); ++row)
            rows.push_back({result.Text(row, 0), result.Text(row, 1), result.Int(row, 2)});
        return rows;
    }
    std::vector<ErrorCount> TopErrors(int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<ErrorCount> rows;
        Result result(
            Exec("SELECT error_message, count(*) AS n FROM reports WHERE kind = 'error' "
                 "GROUP BY error_message ORDER BY n DESC, error_message COLLATE \"C\" LIMIT $1",
                 {std::to_string(limit)}));
        for (int row = 0; result.Ok() && row < result.Rows(); ++row)
            rows.push_back({result.Text(row, 0), result.Int(row, 1)});
        return rows;
    }
    // Only the opened count ranks a level; equal counts fall back to the byte order of the id,
    // which keeps the cut at `limit` repeatable.
    std::vector<LevelCount> TopLevels(int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<LevelCount> rows;
        Result result(
            Exec("SELECT level_id, opened, completed FROM level_stats "
                 "ORDER BY opened DESC, level_id COLLATE \"C\" LIMIT $1",
                 {std::to_string(limit)}));
        for (int row = 0; result.Ok() && row < result.Rows(); ++row)
            rows.push_back({result.Text(row, 0), result.Int(row, 1), result.Int(row, 2)});
        return rows;
    }

private:
    static std::string Trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    // Sends one statement with its parameters as text; the server infers their types from the SQL
    // and its casts. `values` only points into `params`. The caller owns the returned result and
    // should wrap it in Result.
    PGresult* Exec(const char* sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const std::string& param : params)
            values.push_back(param.c_str());
        return PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0);
    }

    // Runs `sql`; false with why (and its SQLSTATE) when it fails.
    bool Run(const char* what, const char* sql, const std::vector<std::string>& params, std::string* error,
             std::string* state = nullptr) {
        Result result(Exec(sql, params));
        if (result.Ok())
            return true;
        // The message is copied right away, because the connection keeps only the latest one and a
        // following ROLLBACK would replace it.
        if (error)
            *error = std::string(what) + ": " + Trimmed(PQerrorMessage(conn_));
        if (state)
            *state = result.State();
        return false;
    }

    // All steps run in one transaction, and PostgreSQL rolls back table changes too, so a failure
    // leaves the schema and its version as they were. The lock lasts until the transaction ends
    // and is taken before the version is read, so a waiting server then sees what the first one
    // wrote.
    bool Migrate(std::string* error) {
        auto fail = [&] {
            Result(PQexec(conn_, "ROLLBACK"));
            return false;
        };
        if (!Run("starting the migration", "BEGIN", {}, error) ||
            !Run("waiting for other servers' migration", kMigrationLock, {}, error) ||
            !Run("reading the schema version",
                 "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)", {}, error))
            return fail();
        int version = 0;
        {
            Result result(Exec("SELECT version FROM schema_version", {}));
            if (!result.Ok()) {
                *error = "reading the schema version: " + Trimmed(PQerrorMessage(conn_));
                return fail();
            }
            // A new database has no row yet. Inserting 0 gives the later UPDATE a row to change
            // and makes every step run.
            if (result.Rows() == 0) {
                if (!Run("writing the schema version", "INSERT INTO schema_version VALUES(0)", {}, error))
                    return fail();
            } else {
                version = static_cast<int>(result.Int(0, 0));
            }
        }
        // Checked before any step, so a database of a newer version is turned down unchanged.
        if (version > kSchemaVersion) {
            *error = "the database has schema version " + std::to_string(version) + ", newer than this " +
                     "server's " + std::to_string(kSchemaVersion) + ": run a newer halvory-server";
            return fail();
        }
        // With version 1 stored and kSchemaVersion at 2, only `next` = 2 runs, which is
        // kMigrations[1].
        for (int next = version + 1; next <= kSchemaVersion; ++next) {
            const std::string what = "migrating to schema version " + std::to_string(next);
            // PQexec accepts several statements in one string, which the PQexecParams call behind
            // Exec does not.
            Result step(PQexec(conn_, kMigrations[next - 1]));
            if (!step.Ok()) {
                *error = what + ": " + Trimmed(PQerrorMessage(conn_));
                return fail();
            }
            if (!Run(what.c_str(), "UPDATE schema_version SET version = $1", {std::to_string(next)}, error))
                return fail();
        }
        return Run("committing the migration", "COMMIT", {}, error) || fail();
    }

    // One attempt at the whole group: allowances first, then reports, levels and scores, then
    // COMMIT. A failing BEGIN returns directly, as there is no transaction to roll back; every
    // later failure goes through `fail`, after its message and state have been saved.
    bool TryCommit(std::vector<Write>& writes, const RateRule& rule, std::string* error, std::string* state) {
        if (!Run("starting a group", "BEGIN", {}, error, state))
            return false;
        auto fail = [&] {
            Result(PQexec(conn_, "ROLLBACK"));
            return false;
        };
        if (rule.perSecond > 0) {
            ArrayText addresses, wanted;
            // Each address must appear once with its total, since the upsert cannot change one
            // bucket twice.
            for (const auto& [address, count] : AddressCounts(writes)) {
                addresses.Add(address);
                wanted.Add(count);
            }
            // With a burst of 10 and 0.5 tokens per second, a bucket left at 1.2 four seconds ago
            // now holds 3.2. An address wanting 5 is granted 3, and 0.2 stays in the bucket.
            Result result(Exec(
                kTakeTokens, {addresses.Done(), wanted.Done(), Number(rule.burst), Number(rule.perSecond)}));
            if (!result.Ok()) {
                *error = "keeping the allowances: " + Trimmed(PQerrorMessage(conn_));
                *state = result.State();
                return fail();
            }
            for (int row = 0; row < result.Rows(); ++row)
                GrantTokens(writes, result.Text(row, 0), static_cast<int>(result.Int(row, 1)),
                            result.Real(row, 2), rule);
            // A bucket refills from empty in burst / perSecond seconds, so with 10 and 0.5 one
            // untouched for 21 seconds is full. Deleting it changes nothing, because an unknown
            // address starts full as well.
            if (++groups_ % 1024 == 0 && !Run("forgetting full allowances",
                                              "DELETE FROM rate_buckets WHERE stamp < extract(epoch FROM "
                                              "clock_timestamp()) - $1::float8",
                                              {Number(rule.burst / rule.perSecond + 1)}, error, state))
                return fail();
        }
        // Comes after the allowances, when the writes already carry their verdicts.
        const BatchRows rows = GroupBatch(writes);
        // One time serves the whole group, and its first ten characters are the day. Scores of one
        // group thus share `uploaded_at`, which leaves `seq` to settle equal minutes.
        const std::string now = UtcNow();
        if (!rows.reports.empty()) {
            ArrayText kinds, devices, errors, fields;
            for (const StoredReport* report : rows.reports) {
                kinds.Add(report->kind);
                devices.Add(report->deviceId);
                errors.Add(report->errorMessage);
                fields.Add(report->fields);
            }
            if (!Run("storing the reports", kInsertReports,
                     {now.substr(0, 10), now, kinds.Done(), devices.Done(), errors.Done(), fields.Done()},
                     error, state))
                return fail();
        }
        if (!rows.levels.empty()) {
            ArrayText ids, opened, completed;
            for (const BatchRows::Level& level : rows.levels) {
                ids.Add(level.id);
                opened.Add(level.opened);
                completed.Add(level.completed);
            }
            if (!Run("counting the levels", kCountLevels, {ids.Done(), opened.Done(), completed.Done()},
                     error, state))
                return fail();
        }
        if (!rows.scores.empty()) {
            ArrayText boards, keys, names, minutes, hints, languages;
            for (const StoredReport::Score* s : rows.scores) {
                boards.Add(s->board);
                keys.Add(s->deviceKey);
                names.Add(s->username);
                minutes.Add(s->minutes);
                hints.Add(s->hints);
                languages.Add(s->language);
            }
            if (!Run("storing the scores", kUpsertScores,
                     {now, boards.Done(), keys.Done(), names.Done(), minutes.Done(), hints.Done(),
                      languages.Done()},
                     error, state))
                return fail();
        }
        return Run("committing a group", "COMMIT", {}, error, state) || fail();
    }

    PGconn* conn_ = nullptr;
    std::mutex mutex_;
    // Counts the attempts that took allowances, retries included, to pace the clean-up of
    // rate_buckets. Guarded by `mutex_`.
    uint64_t groups_ = 0;
};

}  // namespace

// Returns null on failure, and the store's destructor then closes the connection. `error` may be
// null here, so Open writes to a local string instead.
std::unique_ptr<ReportStore> OpenPostgresStore(const std::string& uri, std::string* error) {
    auto store = std::make_unique<PostgresStore>();
    std::string why;
    if (!store->Open(uri, &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return store;
}

}  // namespace halvory::server
