#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "platform/runtime/Event.h"

struct sqlite3;

namespace halvory {

// Why changes cannot reach the store's file right now.
enum class PrefsProblem { None, PermissionDenied, DiskFull, IoError, Locked, CannotOpen };

const char* PrefsProblemName(PrefsProblem problem);

struct PrefsStatus {
    // Changes reach the file (false while the store lives in memory for want of it).
    bool persisting = true;
    PrefsProblem problem = PrefsProblem::None;
    // SQLite's or the system's own words for the problem.
    std::string detail;
    // Where a damaged file was moved during this run (empty when none was).
    std::filesystem::path damagedCopy;
};

// The preferences store: 32-bit ints, 32-bit floats and strings by key, kept in a SQLite
// file. Reads come from memory; sets wait until Save, which writes them all in one
// transaction, so a crash loses at most the changes not yet saved. Main thread only; the
// store's own writer thread runs the commits SaveInBackground hands it.
class PrefsStore {
public:
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens or creates the store at `path` (folders included, owner only). Only a file that
    // SQLite reports as damaged is moved aside to "<name>.corrupt-<timestamp>" for a fresh
    // store. Any other failure (permissions, a full disk, I/O, a lock) leaves the file as it
    // is: the store then lives in memory, holding what could still be read, until Retry
    // reaches the file. Returns whether changes reach the file.
    bool Open(const std::filesystem::path& path);
    void OpenInMemory();
    void Close();

    // Caps the file's size (0: no cap): a write that would pass it fails as on a full disk.
    void SetSizeLimit(std::int64_t bytes);

    // While changes do not reach the file: tries the file again and, when it answers, writes
    // everything changed since (on top of what the file holds). Returns whether changes
    // reach the file now.
    bool Retry();
    const PrefsStatus& Status() const { return status_; }
    // Raised when `Status` changes.
    Event<>& OnStatusChange() { return onStatusChange_; }

    // A key that is absent or holds another type gives `def`.
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every pending change as one transaction. On failure the changes stay pending
    // so a later Save (or Retry) tries again. While the file could not be opened, a save
    // waits for Retry and returns false.
    bool Save();

    // Hands every pending change to the store's writer thread, which commits them as one
    // transaction while the caller goes on: a durable commit takes as long as the disk does.
    // A write under way lets later changes wait for the next call. Poll, WaitIdle or any other
    // call that reaches the file takes the outcome; a failed write puts its changes back as
    // pending (under any made since) and reports the problem as Save does. A store in memory
    // commits at once. Returns whether changes reach the file, as far as is known now.
    bool SaveInBackground();
    // Takes the outcome of a background write that has finished, if any; never waits.
    void Poll();
    // Waits for a background write under way and takes its outcome.
    void WaitIdle();
    // A background write was handed changes and its outcome is not taken yet.
    bool Writing() const { return writing_; }

    // Changes not yet handed to a write.
    bool HasPendingChanges() const { return deleteAllPending_ || !pending_.empty(); }
    // Transactions written since the store was made: what the frame's cadence is measured by.
    std::uint64_t Commits() const { return commits_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    using Value = std::variant<int32_t, float, std::string>;

    using Values = std::map<std::string, Value, std::less<>>;
    // nullopt = delete the key
    using Changes = std::map<std::string, std::optional<Value>, std::less<>>;

    enum class Attempt { Opened, Damaged, Failed };
    enum class OpenMode { ReadWrite, ReadOnly, Immutable };
    Attempt OpenFile(std::string& error);
    bool SetAside(const std::string& error);
    void EnterMemory(PrefsProblem problem, const std::string& detail);
    void ReadWhatCan();
    bool OpenDatabase(const std::filesystem::path& path, std::string& error,
                      OpenMode mode = OpenMode::ReadWrite);
    bool LoadAll(Values& into, std::string& error);
    bool WritePending(std::string& error);
    bool WriteChanges(const Changes& changes, bool deleteAll, std::string& error);
    void WriterLoop();
    void TakeOutcome();
    void StopWriter();
    void CloseDatabase();
    void ApplyPendingTo(Values& base) const;
    void SetStatus(PrefsStatus status);
    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    // `db_` is the file at `path_` (not an in-memory stand-in).
    bool onFile_ = false;
    std::int64_t sizeLimit_ = 0;
    static constexpr int kBusyTimeoutMs = 1000;
    static constexpr int kRetryBusyTimeoutMs = 50;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    int lastCode_ = 0;
    int lastErrno_ = 0;
    PrefsStatus status_;
    Event<> onStatusChange_;
    Values values_;
    Changes pending_;
    bool deleteAllPending_ = false;
    bool damaged_ = false;  // the integrity check failed on the file just opened
    std::uint64_t commits_ = 0;

    // The writer thread. `batch_` and its flag belong to it from hand-off until `done_`; the
    // connection and `lastCode_`/`lastErrno_` too, which is why every call that reaches the
    // file waits for it first.
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    bool queued_ = false, done_ = false, stop_ = false;
    bool writing_ = false;  // main thread's view: handed off, outcome not taken
    Changes batch_;
    bool batchDeleteAll_ = false;
    bool batchOk_ = false;
    std::string batchError_;
};

}  // namespace halvory
