#include "platform/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

namespace halvory {
namespace {

// Kind column values; the value column has no declared type so SQLite keeps what we bind.
enum Kind : int { kInt = 1, kFloat = 2, kString = 3 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value)";

// Statement that finalizes itself on every path out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int Code() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }
    int Step() { return rc_ = sqlite3_step(stmt_); }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string ErrorText(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db) {
        std::string detail = sqlite3_errmsg(db);
        if (!detail.empty() && detail != text)
            text += ": " + detail;
    }
    return text;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Failures that mean the file itself is bad, as opposed to a lock held by another
// process or a full disk, where moving the file aside would throw good data away.
bool IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:
        case SQLITE_IOERR:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
        case SQLITE_AUTH:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

std::string Timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
    Close();
}

void PrefsStore::Close() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    values_.clear();
    pending_.clear();
    deleteAllPending_ = false;
}

bool PrefsStore::Open(const std::filesystem::path& path) {
    Close();
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);

    std::string error;
    damaged_ = false;
    if (OpenDatabase(path, error) && LoadAll(error)) {
        path_ = path;
        return true;
    }
    bool damaged = damaged_ || IsDamage(db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN);
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    values_.clear();

    bool exists = std::filesystem::exists(path, ec);
    if (exists && damaged) {
        std::filesystem::path aside = path;
        aside += ".corrupt-" + Timestamp();
        for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
            aside = path;
            aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
        }
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            Log::Error("prefs: " + path.string() + " is not a readable store (" + error +
                       ") and could not be moved to " + aside.string() + " (" + ec.message() +
                       "); keeping preferences in memory only");
            OpenInMemory();
            return false;
        }
        // A journal left beside the bad file must not be replayed into the fresh one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::filesystem::path side = path;
            side += suffix;
            if (!std::filesystem::exists(side, ec))
                continue;
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            std::filesystem::rename(side, sideAside, ec);
            if (ec)
                std::filesystem::remove(side, ec);
        }
        Log::Error("prefs: " + path.string() + " is not a readable store (" + error + "); moved it to " +
                   aside.string() + " and started a fresh one");
        std::string retryError;
        if (OpenDatabase(path, retryError) && LoadAll(retryError)) {
            path_ = path;
            return true;
        }
        error = retryError;
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
        values_.clear();
    }
    Log::Error("prefs: cannot use " + path.string() + " (" + error + "); keeping preferences in memory only");
    OpenInMemory();
    return false;
}

void PrefsStore::OpenInMemory() {
    Close();
    std::string error;
    if (!OpenDatabase(":memory:", error)) {
        // Without even an in-memory database, the maps still serve reads and sets.
        Log::Error("prefs: cannot open an in-memory store (" + error + ")");
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool PrefsStore::OpenDatabase(const std::filesystem::path& path, std::string& error) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        error = ErrorText(db_, rc);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 1000);

    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check.Ok()) {
            error = ErrorText(db_, check.Code());
            return false;
        }
        int step = check.Step();
        if (step != SQLITE_ROW) {
            error = ErrorText(db_, step);
            return false;
        }
        const unsigned char* result = sqlite3_column_text(check.Get(), 0);
        std::string verdict = result ? reinterpret_cast<const char*>(result) : "";
        if (verdict != "ok") {
            error = "integrity check: " + verdict;
            damaged_ = true;
            return false;
        }
    }
    // WAL with FULL sync: a save that returned survives a crash of the process or the
    // machine, and a save cut short leaves the previous state.
    if (!Exec(db_, "PRAGMA journal_mode=WAL", error))
        return false;
    if (!Exec(db_, "PRAGMA synchronous=FULL", error))
        return false;
    if (!Exec(db_, kSchema, error))
        return false;
    return true;
}

bool PrefsStore::LoadAll(std::string& error) {
    values_.clear();
    Statement select(db_, "SELECT key, kind, value FROM prefs");
    if (!select.Ok()) {
        error = ErrorText(db_, select.Code());
        return false;
    }
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        sqlite3_stmt* s = select.Get();
        const unsigned char* keyText = sqlite3_column_text(s, 0);
        if (!keyText)
            continue;
        std::string key(reinterpret_cast<const char*>(keyText), sqlite3_column_bytes(s, 0));
        int kind = sqlite3_column_int(s, 1);
        int type = sqlite3_column_type(s, 2);
        if (kind == kInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                values_[key] = static_cast<int32_t>(v);
                continue;
            }
        } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            values_[key] = static_cast<float>(sqlite3_column_double(s, 2));
            continue;
        } else if (kind == kFloat && type == SQLITE_NULL) {
            // SQLite stores a NaN as NULL.
            values_[key] = std::numeric_limits<float>::quiet_NaN();
            continue;
        } else if (kind == kString && type == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(s, 2);
            values_[key] = std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, 2));
            continue;
        }
        Log::Warning("prefs: ignoring the stored value of key \"" + key +
                     "\": it does not hold a valid value");
    }
    if (rc != SQLITE_DONE) {
        error = ErrorText(db_, rc);
        values_.clear();
        return false;
    }
    return true;
}

const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t def) const {
    const Value* v = Find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    const Value* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    const Value* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(def);
}

void PrefsStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    auto p = pending_.find(key);
    if (p == pending_.end()) {
        pending_.emplace(std::string(key), std::move(value));
    } else {
        p->second = std::move(value);
    }
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end())
        values_.erase(it);
    auto p = pending_.find(key);
    if (p == pending_.end()) {
        pending_.emplace(std::string(key), std::nullopt);
    } else {
        p->second = std::nullopt;
    }
}

void PrefsStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    deleteAllPending_ = true;
}

bool PrefsStore::Save() {
    if (!HasPendingChanges())
        return true;
    std::string where = path_.empty() ? std::string("memory") : path_.string();
    if (!db_) {
        Log::Error("prefs: cannot save to " + where + ": no database is open");
        return false;
    }
    std::string error;
    auto fail = [&](const std::string& what) {
        Log::Error("prefs: saving to " + where + " failed (" + what + "); the changes stay pending");
        char* ignored = nullptr;
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &ignored);
        sqlite3_free(ignored);
        return false;
    };

    if (!Exec(db_, "BEGIN IMMEDIATE", error))
        return fail(error);
    if (deleteAllPending_ && !Exec(db_, "DELETE FROM prefs", error))
        return fail(error);
    if (!pending_.empty()) {
        Statement upsert(db_,
                         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                         " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
        if (!upsert.Ok() || !erase.Ok())
            return fail(ErrorText(db_, sqlite3_errcode(db_)));
        for (const auto& [key, value] : pending_) {
            Statement& s = value ? upsert : erase;
            s.Reset();
            sqlite3_bind_text(s.Get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value) {
                if (const int32_t* i = std::get_if<int32_t>(&*value)) {
                    sqlite3_bind_int(s.Get(), 2, kInt);
                    sqlite3_bind_int(s.Get(), 3, *i);
                } else if (const float* f = std::get_if<float>(&*value)) {
                    sqlite3_bind_int(s.Get(), 2, kFloat);
                    sqlite3_bind_double(s.Get(), 3, static_cast<double>(*f));
                } else {
                    const std::string& text = std::get<std::string>(*value);
                    sqlite3_bind_int(s.Get(), 2, kString);
                    sqlite3_bind_text(s.Get(), 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
                }
            }
            int rc = s.Step();
            if (rc != SQLITE_DONE)
                return fail(ErrorText(db_, rc));
        }
    }
    if (!Exec(db_, "COMMIT", error))
        return fail(error);
    pending_.clear();
    deleteAllPending_ = false;
    return true;
}

}  // namespace halvory
