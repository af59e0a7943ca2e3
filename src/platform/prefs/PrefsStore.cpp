/*
 * Serves preferences from in-memory maps and commits changes to them to a SQLite file. Reads use
 * values_, while each set or delete is also recorded in pending_ or deleteAllPending_ for the next
 * commit. Save and Retry write those on the calling thread; SaveInBackground moves them into
 * batch_ for a writer thread, and a later Poll or WaitIdle takes in the outcome. The connection
 * and last error codes have no lock: while writing_ is true they belong to the writer, so WaitIdle
 * must come before other use of them. When the file cannot be opened or written, the store carries
 * on from memory until a later attempt succeeds.
 */
#include "platform/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The primary key on key is what the upsert in WriteChanges names as its conflict target; without
// it that statement would not prepare.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value)";

// Statement that finalizes itself on every path out.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts as a no-op, so the
    // destructor needs no check.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Meaningful before the first Step only: Step overwrites rc_, and a result such as SQLITE_ROW
    // makes this false on a working statement.
    bool Ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int Code() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }
    int Step() { return rc_ = sqlite3_step(stmt_); }
    // Resetting alone keeps the old bindings, so both calls are needed before a statement is
    // reused for another row.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// sqlite3_errmsg describes the latest call on the connection, so this must run before another
// SQLite call replaces the message. The detail is added only when it says more than the code's
// general text.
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
        // SQLite allocates the message and the caller frees it; it can be null, in which case the
        // code's general text stands in. Freeing null is harmless.
        error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Only what SQLite itself calls damage: anything else (a lock, a full disk, permissions,
// an I/O error) may pass, and moving the file aside then would throw good data away.
bool IsDamage(int code) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

// SQLite's own code decides first and the system's errno only when that code is too general.
// SQLITE_CANTOPEN with EACCES becomes PermissionDenied and SQLITE_IOERR with ENOSPC becomes
// DiskFull, while SQLITE_IOERR with no telling errno stays IoError.
PrefsProblem Classify(int code, int sysErrno) {
    switch (code & 0xff) {
        case SQLITE_FULL:
            return PrefsProblem::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return PrefsProblem::Locked;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return PrefsProblem::PermissionDenied;
        default:
            break;
    }
    switch (sysErrno) {
        case EACCES:
        case EPERM:
        case EROFS:
            return PrefsProblem::PermissionDenied;
        case ENOSPC:
        case EDQUOT:
            return PrefsProblem::DiskFull;
        default:
            break;
    }
    return (code & 0xff) == SQLITE_IOERR ? PrefsProblem::IoError : PrefsProblem::CannotOpen;
}

// The store's folders and file are the player's alone.
void CreateOwnerOnlyFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(folder, ec))
        return;
    // Parents come first because mkdir makes one level at a time; the recursion ends at the first
    // folder that exists or at an empty path. Failures are not reported here: they show up when
    // the file itself cannot be opened.
    CreateOwnerOnlyFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return;
}

void PrepareOwnerOnlyFile(const std::filesystem::path& file) {
    // SQLite creates a missing file readable by all and gives its journals the file's mode.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the open succeed only when this call created the file, already with mode 0600,
    // so there is nothing left to narrow.
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // An existing file loses its group and other bits, but only if it is a regular file owned by
    // this user: 0644 & 0700 leaves 0600.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(file.c_str(), st.st_mode & 0700);
}

// Percent-encodes a path for a "file:" URI, where a raw '?' or '#' would end the path early. A
// space (0x20) becomes "%20": the high four bits pick '2' and the low four '0'.
std::string UriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a plain char may be negative for bytes above 127 and would then index
    // outside the hex table.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Local time to the second, so two calls within one second return the same text; SetAside adds a
// number to keep its names apart.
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

const char* PrefsProblemName(PrefsProblem problem) {
    switch (problem) {
        case PrefsProblem::None:
            return "none";
        case PrefsProblem::PermissionDenied:
            return "permission denied";
        case PrefsProblem::DiskFull:
            return "the disk is full";
        case PrefsProblem::IoError:
            return "an I/O error";
        case PrefsProblem::Locked:
            return "the file is locked by another program";
        case PrefsProblem::CannotOpen:
            return "the file cannot be opened";
    }
    return "unknown";
}

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
    // Close waits for a batch under way but does not write what is still pending, so unsaved
    // changes are dropped here. It runs before the thread is stopped because it needs the writer
    // to finish that batch.
    Close();
    StopWriter();
}

void PrefsStore::StopWriter() {
    if (!writer_.joinable())
        return;
    {
        // The flag is set under the mutex so that the writer cannot check it, find it false and
        // then miss the notification before it starts to wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

// Runs on the writer thread, one batch per turn. The mutex guards the flags and the outcome, not
// the batch: the main thread leaves batch_, batchDeleteAll_ and db_ alone from queued_ being set
// until it has seen done_.
void PrefsStore::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return queued_ || stop_; });
        // queued_ is tested rather than stop_, so a batch queued before the stop is still written
        // and the thread leaves on its next turn.
        if (!queued_)
            return;
        queued_ = false;
        // The commit runs unlocked, so a Poll on the main thread during a slow write takes the
        // mutex, finds done_ false and returns without waiting for the disk.
        lock.unlock();
        std::string error;
        const bool ok = WriteChanges(batch_, batchDeleteAll_, error);
        lock.lock();
        batchOk_ = ok;
        batchError_ = std::move(error);
        // Set in the same locked section as the outcome, so whoever sees done_ also sees batchOk_,
        // batchError_ and the error codes of that write.
        done_ = true;
        finished_.notify_all();
    }
}

// Returns whether saving is working as far as is known now, not whether this batch succeeded; that
// arrives with a later Poll or WaitIdle. One batch is in flight at a time, and changes made
// meanwhile stay in pending_.
bool PrefsStore::SaveInBackground() {
    Poll();
    if (writing_ || !HasPendingChanges())
        return status_.persisting;
    // In memory a commit costs nothing; off its file the store waits for Retry.
    if (path_.empty() || !onFile_ || !db_)
        return Save();
    batch_ = std::move(pending_);
    // A moved-from map has no guaranteed content, so it is emptied explicitly before new changes
    // are collected in it.
    pending_.clear();
    batchDeleteAll_ = deleteAllPending_;
    deleteAllPending_ = false;
    writing_ = true;
    {
        std::lock_guard lock(mutex_);
        queued_ = true;
    }
    // The thread starts with the first background save and is then reused. It may start after
    // queued_ is set: the wait checks its condition first, so the batch is not missed.
    if (!writer_.joinable())
        writer_ = std::thread([this] { WriterLoop(); });
    wake_.notify_one();
    return status_.persisting;
}

// Takes in a finished batch without waiting for an unfinished one. Status changes are therefore
// raised on the calling thread, not on the writer.
void PrefsStore::Poll() {
    if (!writing_)
        return;
    {
        std::lock_guard lock(mutex_);
        if (!done_)
            return;
        // Cleared for the next batch; left set, it would make that batch look finished while the
        // writer was still using it.
        done_ = false;
    }
    TakeOutcome();
}

// Blocks until the batch under way is finished and its outcome taken in. Code that uses db_ or
// replaces the maps calls this first, since the writer may hold both the connection and part of
// the changes.
void PrefsStore::WaitIdle() {
    if (!writing_)
        return;
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        done_ = false;
    }
    TakeOutcome();
}

void PrefsStore::TakeOutcome() {
    // Cleared before the outcome is handled, because the handling can raise a status change, and a
    // handler that calls back into the store must not wait for a batch already done.
    writing_ = false;
    if (batchOk_) {
        ++commits_;
        batch_.clear();
        if (!status_.persisting) {
            Log::Info("prefs: saving to " + path_.string() + " works again");
            PrefsStatus status = status_;
            status.persisting = true;
            status.problem = PrefsProblem::None;
            status.detail.clear();
            SetStatus(std::move(status));
        }
        return;
    }
    // A wipe made since supersedes the batch; otherwise changes made since win over it.
    if (!deleteAllPending_) {
        // try_emplace keeps an entry that is already pending. If the batch held a key as 3 and it
        // has since been set to 5, 5 stays; a key changed only in the batch returns to pending_.
        // The batch's wipe flag returns too, which fits because WriteChanges wipes before it
        // applies changes.
        for (auto& [key, value] : batch_)
            pending_.try_emplace(key, std::move(value));
        deleteAllPending_ = batchDeleteAll_;
    }
    batch_.clear();
    EnterMemory(Classify(lastCode_, lastErrno_), batchError_);
}

// Also used after a failed open, since SQLite can hand back a connection that must be closed even
// then.
void PrefsStore::CloseDatabase() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    onFile_ = false;
}

void PrefsStore::Close() {
    // Comes first: the writer could still be using the connection closed on the next line.
    // sizeLimit_ is not reset below, so the cap carries over to the next file opened.
    WaitIdle();
    CloseDatabase();
    path_.clear();
    values_.clear();
    pending_.clear();
    deleteAllPending_ = false;
    status_ = PrefsStatus{};
}

void PrefsStore::SetStatus(PrefsStatus status) {
    // The detail text is not compared, so a repeated failure that differs only in wording raises
    // no event. status_ is replaced before the event, so handlers that read it see the new state.
    const bool changed = status.persisting != status_.persisting || status.problem != status_.problem ||
                         status.damagedCopy != status_.damagedCopy;
    status_ = std::move(status);
    if (changed)
        onStatusChange_.Invoke();
}

void PrefsStore::SetSizeLimit(std::int64_t bytes) {
    WaitIdle();
    // The limit is remembered even with no file open, and OpenFile applies it later. Zero or less
    // means no cap.
    sizeLimit_ = bytes > 0 ? bytes : 0;
    if (!db_ || !onFile_)
        return;
    std::string error;
    // The cap is set in pages, so bytes are divided by the file's page size: with 4096-byte pages,
    // 1000000 bytes give 244 pages, and 100 bytes give 0, raised to 1. A write that would exceed
    // it fails with SQLITE_FULL, reported as DiskFull.
    Statement pageSize(db_, "PRAGMA page_size");
    const std::int64_t page =
        pageSize.Ok() && pageSize.Step() == SQLITE_ROW ? sqlite3_column_int64(pageSize.Get(), 0) : 4096;
    // SQLite's own ceiling when there is no cap.
    const std::int64_t pages = sizeLimit_ > 0 ? std::max<std::int64_t>(1, sizeLimit_ / page) : 4294967294LL;
    // SQLite holds this setting per connection, not in the file, which is why OpenFile repeats it
    // after each open. It cannot go below the file's present size.
    const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages);
    Exec(db_, sql.c_str(), error);
}

// Opens path_ for writing and loads it. values_ is replaced only after the whole table has been
// read, so a failed attempt leaves what is in memory untouched.
PrefsStore::Attempt PrefsStore::OpenFile(std::string& error) {
    damaged_ = false;
    lastCode_ = 0;
    lastErrno_ = 0;
    PrepareOwnerOnlyFile(path_);
    if (OpenDatabase(path_, error)) {
        // Set before SetSizeLimit, which does nothing unless the store is on its file.
        onFile_ = true;
        if (sizeLimit_ > 0)
            SetSizeLimit(sizeLimit_);
        Values loaded;
        if (LoadAll(loaded, error)) {
            values_ = std::move(loaded);
            return Attempt::Opened;
        }
    }
    // Gives Classify a code to work with when the failure left none.
    if (lastCode_ == 0)
        lastCode_ = SQLITE_CANTOPEN;
    CloseDatabase();
    return damaged_ || IsDamage(lastCode_) ? Attempt::Damaged : Attempt::Failed;
}

// Renames the damaged file within its own folder so that OpenFile can create a new one under the
// old name. On failure the file stays where it is and the caller must not open it again as fresh.
bool PrefsStore::SetAside(const std::string& error) {
    std::error_code ec;
    std::filesystem::path aside = path_;
    aside += ".corrupt-" + Timestamp();
    // Looks for a free name, since a rename could replace an earlier copy: a second one in the
    // same second ends in "-2", the next in "-3".
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = path_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        Log::Error("prefs: " + path_.string() + " is damaged (" + error + ") and could not be moved to " +
                   aside.string() + " (" + ec.message() + "); keeping preferences in memory only");
        // Open passes this to Classify with code 0, so the system's reason alone picks the
        // problem.
        lastErrno_ = ec.value();
        return false;
    }
    // A journal left beside the bad file must not be replayed into the fresh one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = path_;
        side += suffix;
        if (!std::filesystem::exists(side, ec))
            continue;
        // The journals take the new name plus their suffix, so they still match the copy and
        // SQLite can use them if it is opened. One that cannot be moved is removed instead.
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        std::filesystem::rename(side, sideAside, ec);
        if (ec)
            std::filesystem::remove(side, ec);
    }
    Log::Error("prefs: " + path_.string() + " is damaged (" + error + "); moved it to " + aside.string() +
               " and started a fresh one");
    PrefsStatus status = status_;
    status.damagedCopy = aside;
    SetStatus(std::move(status));
    return true;
}

void PrefsStore::ReadWhatCan() {
    // A file we may not write may still be read, so the player keeps seeing their progress.
    // Without leave to create the journal's side files, only an immutable read gets in.
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Immutable}) {
        std::string error;
        Values loaded;
        // LoadAll runs only if the open succeeded, and the connection is closed either way, so the
        // store stays off its file and later saves wait for Retry.
        const bool read = OpenDatabase(path_, error, mode) && LoadAll(loaded, error);
        CloseDatabase();
        if (read) {
            values_ = std::move(loaded);
            return;
        }
    }
}

void PrefsStore::EnterMemory(PrefsProblem problem, const std::string& detail) {
    // Logged when saving stops or its cause changes, so repeated retries that fail for the same
    // reason do not fill the log. The connection is left alone: after a failed write it stays open
    // for the next attempt.
    if (status_.persisting || status_.problem != problem) {
        Log::Error("prefs: cannot save to " + path_.string() + " (" + PrefsProblemName(problem) + ": " +
                   detail + "); the file is left as it is, progress is kept in memory and saving is " +
                   "tried again later");
    }
    PrefsStatus status = status_;
    status.persisting = false;
    status.problem = problem;
    status.detail = detail;
    SetStatus(std::move(status));
}

// False means that changes will not reach the file for now, not that the store is unusable: reads
// and sets work on the maps either way. Damage gets one fresh start; if the new file fails as
// well, the store stays in memory.
bool PrefsStore::Open(const std::filesystem::path& path) {
    Close();
    path_ = path;
    if (path.has_parent_path())
        CreateOwnerOnlyFolders(path.parent_path());

    std::string error;
    Attempt attempt = OpenFile(error);
    if (attempt == Attempt::Damaged) {
        if (!SetAside(error)) {
            EnterMemory(Classify(0, lastErrno_), error);
            return false;
        }
        attempt = OpenFile(error);
    }
    if (attempt == Attempt::Opened)
        return true;
    // Worked out before ReadWhatCan, whose own attempts to open the file overwrite lastCode_ and
    // lastErrno_.
    const PrefsProblem problem =
        attempt == Attempt::Damaged ? PrefsProblem::CannotOpen : Classify(lastCode_, lastErrno_);
    if (attempt == Attempt::Failed)
        ReadWhatCan();
    EnterMemory(problem, error);
    return false;
}

void PrefsStore::OpenInMemory() {
    // Leaves path_ empty, which is how the other methods recognise a store with no file.
    Close();
    std::string error;
    if (!OpenDatabase(":memory:", error)) {
        // Without even an in-memory database, the maps still serve reads and sets.
        Log::Error("prefs: cannot open an in-memory store (" + error + ")");
        CloseDatabase();
    }
}

// Opens db_ and checks it; in write mode it also sets up the journal and the table. On failure db_
// may be left open and the caller closes it, which lets the error codes be read from it first.
bool PrefsStore::OpenDatabase(const std::filesystem::path& path, std::string& error, OpenMode mode) {
    const bool readOnly = mode != OpenMode::ReadWrite;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use it
    // at once; the writing_ handover keeps to that.
    int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    std::string target = path.string();
    if (mode == OpenMode::Immutable) {
        flags |= SQLITE_OPEN_URI;
        target = "file:" + UriPath(target) + "?immutable=1";
    }
    int rc = sqlite3_open_v2(target.c_str(), &db_, flags, nullptr);
    auto failed = [&](int code, std::string text) {
        lastCode_ = code;
        lastErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
        error = std::move(text);
        return false;
    };
    // Extended codes are not switched on until the open has succeeded, so the extended one is
    // asked for explicitly.
    if (rc != SQLITE_OK)
        return failed(db_ ? sqlite3_extended_errcode(db_) : rc, ErrorText(db_, rc));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    // SQLite quietly opens a write-protected file for reading only. Caught here, it becomes
    // PermissionDenied now instead of an error at the first save.
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1)
        return failed(SQLITE_READONLY, "the file is read-only");

    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check.Ok())
            return failed(sqlite3_extended_errcode(db_), ErrorText(db_, check.Code()));
        int step = check.Step();
        if (step != SQLITE_ROW)
            return failed(sqlite3_extended_errcode(db_), ErrorText(db_, step));
        // The check returns a single row "ok" for a sound file and otherwise describes a fault. A
        // null result becomes an empty text and so counts as damage.
        const unsigned char* result = sqlite3_column_text(check.Get(), 0);
        std::string verdict = result ? reinterpret_cast<const char*>(result) : "";
        if (verdict != "ok") {
            damaged_ = true;
            return failed(SQLITE_CORRUPT, "integrity check: " + verdict);
        }
    }
    // The statements below can write to the file, so a read-only open stops here.
    if (readOnly)
        return true;
    // WAL with FULL sync: a save that returned survives a crash of the process or the
    // machine, and a save cut short leaves the previous state.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema}) {
        if (!Exec(db_, sql, error))
            return failed(sqlite3_extended_errcode(db_), error);
    }
    return true;
}

// Reads the table into `into`. A row whose kind and stored type disagree is skipped with a warning
// and stays in the file, while an error from SQLite empties the map and fails the whole load, so a
// partial set is never taken for the full one.
bool PrefsStore::LoadAll(Values& into, std::string& error) {
    into.clear();
    Statement select(db_, "SELECT key, kind, value FROM prefs");
    if (!select.Ok()) {
        lastCode_ = sqlite3_extended_errcode(db_);
        error = ErrorText(db_, select.Code());
        return false;
    }
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        sqlite3_stmt* s = select.Get();
        const unsigned char* keyText = sqlite3_column_text(s, 0);
        if (!keyText)
            continue;
        // The byte count is passed along, so a key with a zero byte inside is not cut short. It is
        // asked for after the text, since fetching the text may convert the value and change its
        // length.
        std::string key(reinterpret_cast<const char*>(keyText), sqlite3_column_bytes(s, 0));
        int kind = sqlite3_column_int(s, 1);
        int type = sqlite3_column_type(s, 2);
        if (kind == kInt && type == SQLITE_INTEGER) {
            // Read as 64 bits and then range-checked: 3000000000 read as 32 bits would turn into
            // -1294967296, whereas here it is reported and ignored.
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                into[key] = static_cast<int32_t>(v);
                continue;
            }
        } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            into[key] = static_cast<float>(sqlite3_column_double(s, 2));
            continue;
        } else if (kind == kFloat && type == SQLITE_NULL) {
            // SQLite stores a NaN as NULL.
            into[key] = std::numeric_limits<float>::quiet_NaN();
            continue;
        } else if (kind == kString && type == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(s, 2);
            into[key] = std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, 2));
            continue;
        }
        Log::Warning("prefs: ignoring the stored value of key \"" + key +
                     "\": it does not hold a valid value");
    }
    if (rc != SQLITE_DONE) {
        lastCode_ = sqlite3_extended_errcode(db_);
        error = ErrorText(db_, rc);
        into.clear();
        return false;
    }
    return true;
}

// The wipe goes first because pending_ holds only changes made after it. With a pending {a: 1, b:
// none}, a becomes 1 and b is removed.
void PrefsStore::ApplyPendingTo(Values& base) const {
    if (deleteAllPending_)
        base.clear();
    for (const auto& [key, value] : pending_) {
        if (value) {
            base[key] = *value;
        } else {
            base.erase(key);
        }
    }
}

// Tries to get a store that stopped saving back onto its file. If the file was never opened, it is
// opened and this run's changes are laid over its content; if only a write failed, the connection
// is still there and just the write is repeated.
bool PrefsStore::Retry() {
    WaitIdle();
    if (path_.empty() || status_.persisting)
        return status_.persisting;
    // A lock still held must not stall the frame for long on every retry.
    busyTimeoutMs_ = kRetryBusyTimeoutMs;
    // Puts the normal timeout back on every return, so a later open does not inherit the short
    // one.
    struct Restore {
        int& value;
        ~Restore() { value = kBusyTimeoutMs; }
    } restore{busyTimeoutMs_};
    // A connection that is already open keeps its own timeout, so changing the member alone would
    // not affect it.
    if (db_)
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (!onFile_) {
        std::string error;
        // Every value known in memory, changes included, in case the file starts afresh.
        Values known = values_;
        Attempt attempt = OpenFile(error);
        bool fresh = false;
        if (attempt == Attempt::Damaged && SetAside(error)) {
            attempt = OpenFile(error);
            fresh = true;
        }
        if (attempt != Attempt::Opened) {
            EnterMemory(
                attempt == Attempt::Damaged ? PrefsProblem::CannotOpen : Classify(lastCode_, lastErrno_),
                error);
            return false;
        }
        if (fresh) {
            // The new file is empty, so every known value must be written, not just the recent
            // changes. Pending deletions and the wipe have nothing left to delete.
            deleteAllPending_ = false;
            pending_.clear();
            for (const auto& [key, value] : known)
                pending_[key] = value;
        }
        // What the file holds, with this run's changes on top.
        ApplyPendingTo(values_);
    }
    std::string error;
    // Runs even with nothing pending: the transaction still has to take the write lock, so a file
    // that is still locked is not reported as working.
    const bool written = WritePending(error);
    if (db_)
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (!written) {
        EnterMemory(Classify(lastCode_, lastErrno_), error);
        return false;
    }
    Log::Info("prefs: saving to " + path_.string() + " works again; the changes kept in memory are written");
    PrefsStatus status = status_;
    status.persisting = true;
    status.problem = PrefsProblem::None;
    status.detail.clear();
    SetStatus(std::move(status));
    return true;
}

// The pointer refers into values_ and holds only until that entry is removed or the map replaced.
const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t def) const {
    const Value* v = Find(key);
    // Types are not converted: a key set with SetInt gives GetFloat and GetString their default.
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

// Updates both maps, so a read sees the value at once and the next commit writes it. Several sets
// of one key before a commit leave one entry with the last value, also replacing a pending
// deletion.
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

// An empty optional in pending_ stands for a deletion. It is recorded even when values_ lacks the
// key, since the file may hold a row that LoadAll skipped.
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
    // Earlier changes are pointless once the table is wiped. Sets made after this collect in
    // pending_ again and are written after the wipe.
    pending_.clear();
    deleteAllPending_ = true;
}

bool PrefsStore::Save() {
    // If the batch under way fails, its changes are back in pending_ after this, so the save below
    // tries them again.
    WaitIdle();
    if (!HasPendingChanges())
        return true;
    if (!path_.empty() && !onFile_)
        return false;  // the file waits for Retry
    std::string where = path_.empty() ? std::string("memory") : path_.string();
    if (!db_) {
        Log::Error("prefs: cannot save to " + where + ": no database is open");
        return false;
    }
    std::string error;
    if (WritePending(error)) {
        if (!status_.persisting) {
            Log::Info("prefs: saving to " + where + " works again");
            PrefsStatus status = status_;
            status.persisting = true;
            status.problem = PrefsProblem::None;
            status.detail.clear();
            SetStatus(std::move(status));
        }
        return true;
    }
    if (path_.empty()) {
        Log::Error("prefs: saving to memory failed (" + error + "); the changes stay pending");
    } else {
        EnterMemory(Classify(lastCode_, lastErrno_), error);
    }
    return false;
}

bool PrefsStore::WritePending(std::string& error) {
    // Nothing is cleared until the commit has succeeded, so a failed write keeps its changes for
    // the next attempt.
    if (!WriteChanges(pending_, deleteAllPending_, error))
        return false;
    pending_.clear();
    deleteAllPending_ = false;
    ++commits_;
    return true;
}

// Writes the changes in one transaction, so the file gets all of them or none. It runs on either
// thread and therefore touches only its arguments, db_ and the last error codes, leaving the
// status and pending_ to the main thread.
bool PrefsStore::WriteChanges(const Changes& changes, bool deleteAll, std::string& error) {
    if (!db_) {
        error = "no database is open";
        lastCode_ = SQLITE_CANTOPEN;
        return false;
    }
    lastCode_ = 0;
    lastErrno_ = 0;
    auto fail = [&](const std::string& what) {
        error = what;
        // Both codes are read before the rollback, which would replace them with its own result.
        lastCode_ = sqlite3_extended_errcode(db_);
        lastErrno_ = sqlite3_system_errno(db_);
        char* ignored = nullptr;
        // Autocommit is on when no transaction is open: BEGIN failed, or SQLite has already rolled
        // back by itself. A ROLLBACK would then only fail.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &ignored);
        sqlite3_free(ignored);
        return false;
    };

    std::string message;
    // IMMEDIATE takes the write lock up front, so another program's lock shows up here, after the
    // busy timeout, rather than halfway through the changes.
    if (!Exec(db_, "BEGIN IMMEDIATE", message))
        return fail(message);
    if (deleteAll && !Exec(db_, "DELETE FROM prefs", message))
        return fail(message);
    if (!changes.empty()) {
        Statement upsert(db_,
                         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                         " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
        if (!upsert.Ok() || !erase.Ok())
            return fail(ErrorText(db_, sqlite3_errcode(db_)));
        for (const auto& [key, value] : changes) {
            Statement& s = value ? upsert : erase;
            s.Reset();
            // SQLITE_STATIC makes SQLite use the bytes in place. That holds because the changes
            // are not altered until the write is over, and Reset drops the bindings before the
            // next key is bound.
            sqlite3_bind_text(s.Get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value) {
                if (const int32_t* i = std::get_if<int32_t>(&*value)) {
                    sqlite3_bind_int(s.Get(), 2, kInt);
                    sqlite3_bind_int(s.Get(), 3, *i);
                } else if (const float* f = std::get_if<float>(&*value)) {
                    sqlite3_bind_int(s.Get(), 2, kFloat);
                    // Every float fits a double exactly, so the cast back in LoadAll returns the
                    // same number.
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
    // Runs after the block above has finalized both statements. If it fails with the transaction
    // still open, fail rolls it back, so the next BEGIN does not find one under way.
    if (!Exec(db_, "COMMIT", message))
        return fail(message);
    return true;
}

}  // namespace halvory
