#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

namespace fs = std::filesystem;

// Collects error lines while alive.
class ErrorLog {
public:
    ErrorLog() {
        token_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                if (type == LogType::Error)
                    lines.push_back(message);
            });
    }
    ~ErrorLog() { Log::OnMessage().Unsubscribe(token_); }
    std::vector<std::string> lines;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

TEST(PrefsStore, TypedValuesAndDefaults) {
    test::TempDir dir;
    const fs::path file = dir / "nested/folder/prefs.db";
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("int", -7);
        store.SetInt("intMax", 2147483647);
        store.SetInt("intMin", -2147483647 - 1);
        store.SetFloat("float", 1.25f);
        store.SetFloat("tiny", 1e-30f);
        store.SetString("text", "ñandú \"quoted\" '; DROP TABLE prefs; --");
        store.SetString("empty", "");
        store.SetInt("retyped", 5);
        store.SetString("retyped", "now text");
        ASSERT_TRUE(store.Save());
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));

    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        std::string asString;
        bool present;
    };
    // Each key read as all three types with defaults 11, 2.5 and "def".
    const Case cases[] = {
        {"int", -7, 2.5f, "def", true},
        {"intMax", 2147483647, 2.5f, "def", true},
        {"intMin", -2147483647 - 1, 2.5f, "def", true},
        {"float", 11, 1.25f, "def", true},
        {"tiny", 11, 1e-30f, "def", true},
        {"text", 11, 2.5f, "ñandú \"quoted\" '; DROP TABLE prefs; --", true},
        {"empty", 11, 2.5f, "", true},
        {"retyped", 11, 2.5f, "now text", true},
        {"absent", 11, 2.5f, "def", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, 11), c.asInt);
        EXPECT_EQ(store.GetFloat(c.key, 2.5f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "def"), c.asString);
        EXPECT_EQ(store.HasKey(c.key), c.present);
    }
}

TEST(PrefsStore, DeleteKeyAndDeleteAllReachTheDiskOnlyOnSave) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));
        store.SetInt("unsaved", 3);
    }
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("a", -1), 1);
        EXPECT_FALSE(store.HasKey("unsaved"));
        store.DeleteAll();
        store.SetInt("afterReset", 4);  // a set after the wipe survives it
        EXPECT_FALSE(store.HasKey("b"));
        ASSERT_TRUE(store.Save());
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("afterReset"), 4);

    store.DeleteAll();
    ASSERT_TRUE(store.Save());
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_FALSE(reopened.HasKey("afterReset"));
}

TEST(PrefsStore, ASavedValueSurvivesAProcessKilledRightAfterSave) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore store;
        bool ok = store.Open(file);
        store.SetInt("currentHintsLeft", 42);
        store.SetString("lastHintReceivedDateTime", "2026/01/02 - 03:04:05");
        ok = ok && store.Save();
        if (!ok)
            _exit(3);
        store.SetInt("currentHintsLeft", 41);  // never saved
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("currentHintsLeft"), 42);
    EXPECT_EQ(store.GetString("lastHintReceivedDateTime"), "2026/01/02 - 03:04:05");
}

TEST(PrefsStore, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& file) {
             std::mt19937 rng(7);
             std::ofstream out(file, std::ios::binary);
             for (int i = 0; i < 8192; ++i)
                 out.put(static_cast<char>(rng()));
         }},
        {"truncated database",
         [](const fs::path& file) {
             {
                 PrefsStore store;
                 ASSERT_TRUE(store.Open(file));
                 for (int i = 0; i < 2000; ++i)
                     store.SetString("key" + std::to_string(i), std::string(40, 'x'));
                 ASSERT_TRUE(store.Save());
             }
             auto size = fs::file_size(file);
             ASSERT_GT(size, 16384u);
             fs::resize_file(file, size / 2 + 100);
         }},
        {"a folder in its place", [](const fs::path& file) { fs::create_directories(file / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "prefs.db";
        c.spoil(file);

        ErrorLog errors;
        PrefsStore store;
        EXPECT_TRUE(store.Open(file));
        EXPECT_FALSE(store.HasKey("key1"));

        auto copies = CorruptCopies(dir.Path());
        ASSERT_EQ(copies.size(), 1u);
        ASSERT_FALSE(errors.lines.empty());
        const std::string& line = errors.lines.back();
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(copies[0].string()), std::string::npos) << line;

        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save());
        PrefsStore again;
        ASSERT_TRUE(again.Open(file));
        EXPECT_EQ(again.GetInt("fresh"), 1);
        EXPECT_EQ(CorruptCopies(dir.Path()).size(), 1u);
    }
}

TEST(PrefsStore, AFailedSaveKeepsItsChangesForTheNextSave) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("kept", 9);

    // Another connection holding the write lock makes the save fail.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        ErrorLog errors;
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(errors.lines.empty());
    }
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(store.GetInt("kept"), 9);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasPendingChanges());
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(reopened.GetInt("kept"), 9);
}

TEST(Prefs, ForwardsToTheInstalledStoreOrAnInMemoryOne) {
    Prefs::SetInt("loose", 1);
    EXPECT_EQ(Prefs::GetInt("loose"), 1);

    test::TempDir dir;
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    Prefs::Install(&store);
    EXPECT_FALSE(Prefs::HasKey("loose"));
    Prefs::SetFloat("volume", 0.5f);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(store.GetFloat("volume"), 0.5f);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("volume"));
    Prefs::Install(nullptr);
    EXPECT_EQ(Prefs::GetInt("loose"), 1);
}

}  // namespace
}  // namespace halvory
