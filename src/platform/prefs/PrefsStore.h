#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace halvory {

// The preferences store: 32-bit ints, 32-bit floats and strings by key, kept in a SQLite
// file. Reads come from memory; sets wait until Save, which writes them all in one
// transaction, so a crash loses at most the changes not yet saved. Main thread only.
class PrefsStore {
public:
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens or creates the store at `path` (folders included). A file that cannot be read
    // as a store is moved aside to "<name>.corrupt-<timestamp>" and a fresh store starts.
    // Returns false only when no file can be used at all; the store then lives in memory.
    bool Open(const std::filesystem::path& path);
    void OpenInMemory();
    void Close();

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
    // so a later Save tries again.
    bool Save();

    bool HasPendingChanges() const { return deleteAllPending_ || !pending_.empty(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    using Value = std::variant<int32_t, float, std::string>;

    bool OpenDatabase(const std::filesystem::path& path, std::string& error);
    bool LoadAll(std::string& error);
    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::map<std::string, Value, std::less<>> values_;
    // nullopt = delete the key
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool deleteAllPending_ = false;
    bool damaged_ = false;  // the integrity check failed on the file just opened
};

}  // namespace halvory
