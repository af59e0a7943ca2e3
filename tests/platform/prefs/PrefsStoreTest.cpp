/*
 * Checks that a key/value preference store kept in an SQLite file holds on to a player's values
 * through reopening, a killed process, damage, locks, missing permissions and a full disk. Most
 * tests write through one PrefsStore, save, and then open the same path with another one, so the
 * values checked come from the file and not from the first store's memory. The failure tests bring
 * about a real cause, compare return values with Status(), and often count the error lines
 * gathered from the process-wide Log event. The last test covers the static Prefs front, which
 * passes calls on to the installed store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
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
        // The callback captures `this`, so the object must stay where it was built for as long as
        // the subscription lasts.
        token_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                // Other message types are dropped, so a test can count `lines` and learn how many
                // times an error was reported.
                if (type == LogType::Error)
                    lines.push_back(message);
            });
    }
    // Without this, an error logged after the test's block ends would be pushed into a destroyed
    // vector.
    ~ErrorLog() { Log::OnMessage().Unsubscribe(token_); }
    std::vector<std::string> lines;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

// Reads in binary mode so that comparing two results compares the files byte for byte. A file that
// cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store holding 21 solved levels, as a player's would, closed.
void WriteProgress(const fs::path& file) {
    // The store is a local, so it is destroyed on return and callers get a file this helper no
    // longer holds open. A failing ASSERT leaves just this helper; the calling test runs on.
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    for (int i = 1; i <= 21; ++i)
        store.SetInt("level_" + std::to_string(i), 1);
    ASSERT_TRUE(store.Save());
}

// Counts the keys level_1 to level_21 that hold 1. level_22 lies outside the range on purpose:
// tests set it as a later change without disturbing this count.
int SolvedLevels(const PrefsStore& store) {
    int solved = 0;
    for (int i = 1; i <= 21; ++i)
        solved += store.GetInt("level_" + std::to_string(i)) == 1 ? 1 : 0;
    return solved;
}

// Looks for the name part a set-aside file carries. It does not descend into subfolders, so a copy
// is found when it lies directly in `dir`.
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
    // Neither folder exists yet, so Open has to create the whole path before it can create the
    // file.
    const fs::path file = dir / "nested/folder/prefs.db";
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("int", -7);
        store.SetInt("intMax", 2147483647);
        // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot
        // be written as one negated int literal.
        store.SetInt("intMin", -2147483647 - 1);
        store.SetFloat("float", 1.25f);
        store.SetFloat("tiny", 1e-30f);
        // Quotes, a semicolon and SQL words must come back as plain text; pasted into a statement
        // unescaped they would end the string early.
        store.SetString("text", "ñandú \"quoted\" '; DROP TABLE prefs; --");
        // An empty string is a stored value, not a missing one: below, GetString must give ""
        // instead of the default and HasKey must be true.
        store.SetString("empty", "");
        // The second set changes the key's type as well as its value, so afterwards the integer
        // read must fall back to its default, 11.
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
        // A read as another type gives the default and never converts: "int" holds -7 but reads as
        // 2.5 here. The comparison is exact, so 1e-30f must survive storage without losing a bit.
        EXPECT_EQ(store.GetFloat(c.key, 2.5f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "def"), c.asString);
        EXPECT_EQ(store.HasKey(c.key), c.present);
    }
}

// Three stores open the file in turn. Changes are visible at once in the store that made them, but
// the next store may see them only if Save ran in between.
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
        // The block ends without a Save, so both the deletion of "a" and this new key must be gone
        // when the file is opened again.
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
    // The wipe is done with its save: later saves add to what is there.
    store.SetInt("c", 5);
    ASSERT_TRUE(store.Save());
    store.SetInt("d", 6);
    ASSERT_TRUE(store.Save());
    // `store` is still open here, so this second connection reads what has been committed, not
    // what a closing store might have flushed.
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_FALSE(reopened.HasKey("afterReset"));
    EXPECT_EQ(reopened.GetInt("c"), 5);
    EXPECT_EQ(reopened.GetInt("d"), 6);
}

// The child saves 42, changes it to 41 in memory and kills itself. The parent must then find 42,
// which shows that Save alone puts the value in the file, without help from a destructor or a
// clean close.
TEST(PrefsStore, ASavedValueSurvivesAProcessKilledRightAfterSave) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore store;
        // Results are gathered in a flag because an ASSERT in the forked child would return into
        // the child's copy of the test runner.
        bool ok = store.Open(file);
        store.SetInt("currentHintsLeft", 42);
        store.SetString("lastHintReceivedDateTime", "2026/01/02 - 03:04:05");
        ok = ok && store.Save();
        if (!ok)
            _exit(3);
        store.SetInt("currentHintsLeft", 41);  // never saved
        // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to write the
        // 41.
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means the child never reached the kill as intended: status 3 is a failed open
    // or save, 4 a signal that did not end it.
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
             // The fixed seed gives the same 8192 bytes in each run, so a failure can be repeated.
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
                 // The values alone come to 2000 x 40 = 80000 characters, well past the 16384
                 // bytes required below, so the cut removes real content.
                 for (int i = 0; i < 2000; ++i)
                     store.SetString("key" + std::to_string(i), std::string(40, 'x'));
                 ASSERT_TRUE(store.Save());
             }
             auto size = fs::file_size(file);
             ASSERT_GT(size, 16384u);
             // The start of the file stays intact and still looks like a database. SQLite files
             // are whole pages of at least 512 bytes, so half the size plus 100 also ends in the
             // middle of a page.
             fs::resize_file(file, size / 2 + 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "prefs.db";
        c.spoil(file);

        // Subscribed after the spoiling, so the lines collected come from opening the damaged file
        // and not from preparing it.
        ErrorLog errors;
        PrefsStore store;
        EXPECT_TRUE(store.Open(file));
        // "key1" was in the truncated database, so its absence shows that the new store starts
        // empty instead of keeping whatever half could still be read.
        EXPECT_FALSE(store.HasKey("key1"));

        auto copies = CorruptCopies(dir.Path());
        ASSERT_EQ(copies.size(), 1u);
        // The player is told where the damaged copy went; the fresh store is saved to.
        EXPECT_EQ(store.Status().damagedCopy, copies[0]);
        EXPECT_TRUE(store.Status().persisting);
        ASSERT_FALSE(errors.lines.empty());
        const std::string& line = errors.lines.back();
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(copies[0].string()), std::string::npos) << line;

        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save());
        PrefsStore again;
        ASSERT_TRUE(again.Open(file));
        EXPECT_EQ(again.GetInt("fresh"), 1);
        // Opening the fresh file again must not take it for damaged: there is still one copy.
        EXPECT_EQ(CorruptCopies(dir.Path()).size(), 1u);
    }
}

// Whatever keeps the file from being used, short of damage, must not cost the player the
// progress in it: the file stays as it is, play goes on in memory, and a retry once the
// cause is gone writes this run's changes on top of what the file holds.
TEST(PrefsStore, AFileThatCannotBeUsedIsLeftAsItIsAndTheGamePlaysOnInMemory) {
    struct Case {
        const char* name;
        // Spoils `file` (which holds the 21 levels, or is absent) and returns what undoes it.
        std::function<std::function<void()>(const fs::path&)> spoil;
        PrefsProblem problem;
        // Whether the 21 levels can still be read while the trouble lasts. Under the lock they
        // can; the folder has replaced the file, so there is nothing to read.
        bool progressReadable;
    };
    const Case cases[] = {
        {"a folder in its place",
         [](const fs::path& file) -> std::function<void()> {
             // The file has to go before a folder can take its name. The inner folder makes it
             // non-empty, which is why undoing this needs remove_all.
             fs::remove(file);
             fs::create_directories(file / "inside");
             return [file] { fs::remove_all(file); };
         },
         PrefsProblem::CannotOpen, false},
        {"another program holds an exclusive lock",
         [](const fs::path& file) -> std::function<void()> {
             sqlite3* other = nullptr;
             EXPECT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
             // The order matters. Leaving WAL mode comes first because it cannot be done inside a
             // transaction, and in WAL mode an exclusive transaction would still admit readers.
             // The update sets each value to itself, so the levels stay the same.
             EXPECT_EQ(sqlite3_exec(other,
                                    "PRAGMA journal_mode=DELETE; PRAGMA locking_mode=EXCLUSIVE;"
                                    "BEGIN EXCLUSIVE; UPDATE prefs SET value = value;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             // Rolling back is not enough: with exclusive locking mode the connection keeps its
             // file lock after the transaction, until it is closed.
             return [other] {
                 sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                 sqlite3_close(other);
             };
         },
         PrefsProblem::Locked, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "prefs.db";
        WriteProgress(file);
        const std::function<void()> heal = c.spoil(file);
        const bool isFile = fs::is_regular_file(file);
        // Taken after the spoiling, so it records the file as the store finds it. The folder case
        // has no bytes to compare.
        const std::string before = isFile ? Bytes(file) : std::string();

        ErrorLog errors;
        PrefsStore store;
        EXPECT_FALSE(store.Open(file));
        EXPECT_FALSE(store.Status().persisting);
        EXPECT_EQ(store.Status().problem, c.problem);
        EXPECT_TRUE(store.Status().damagedCopy.empty());
        EXPECT_EQ(SolvedLevels(store), c.progressReadable ? 21 : 0);
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find(file.string()), std::string::npos) << errors.lines[0];

        store.SetInt("level_22", 1);
        EXPECT_EQ(store.GetInt("level_22"), 1);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Retry());
        EXPECT_EQ(errors.lines.size(), 1u) << "told once, not at every save";
        EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
        if (isFile) {
            EXPECT_EQ(Bytes(file), before);
        }

        heal();
        // Retry writes the pending changes itself: level_22 is read from the file below without
        // another Save.
        EXPECT_TRUE(store.Retry());
        EXPECT_EQ(store.GetInt("level_22"), 1) << "the file's values, with this run's changes on top";
        EXPECT_TRUE(store.Status().persisting);
        EXPECT_EQ(store.Status().problem, PrefsProblem::None);
        PrefsStore reopened;
        ASSERT_TRUE(reopened.Open(file));
        EXPECT_EQ(reopened.GetInt("level_22"), 1);
        // In the folder case the 21 levels were deleted with the file, so only level_22 is there.
        // In the lock case both the old progress and the new change must be present.
        EXPECT_EQ(SolvedLevels(reopened), isFile ? 21 : 0);
    }
}

TEST(PrefsStore, AStoreOwnedByAnotherUserIsReadButNeverMovedOrWritten) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    WriteProgress(file);
    const std::string before = Bytes(file);
    // Root writes everything, so as root the store is read by an ordinary user instead.
    const bool root = geteuid() == 0;
    // As root, the folder must stay open to others so that the child can reach the file after
    // giving up its rights.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without write permission on the folder nothing can be created or renamed in it, which rules
    // out both a journal and a moved-aside copy.
    if (!root)
        fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once the user id is given up, the process may no longer
        // change its group.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        Log::SetEchoToStderr(false);
        PrefsStore store;
        // A failed expectation in the child would not reach the parent's results, so each check
        // sets its own bit in the exit status. A store that opened but could not read the progress
        // gives 1 | 4 = 5.
        int failures = 0;
        failures |= store.Open(file) ? 1 : 0;
        failures |= store.Status().problem == PrefsProblem::PermissionDenied ? 0 : 2;
        failures |= SolvedLevels(store) == 21 ? 0 : 4;
        store.SetInt("level_22", 1);
        failures |= store.Save() ? 8 : 0;
        failures |= store.GetInt("level_22") == 1 ? 0 : 16;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Permissions are restored before the next ASSERT, which could leave the test early with a
    // folder that cannot be written.
    fs::permissions(dir.Path(), fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 opened, 2 wrong problem, 4 progress not read, "
                                         "8 saved, 16 change lost, 10 no ordinary user";
    EXPECT_EQ(Bytes(file), before);
    EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
}

TEST(PrefsStore, AFullDiskKeepsTheSavedProgressAndTheChangesAreWrittenOnceThereIsRoom) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    WriteProgress(file);

    ErrorLog errors;
    PrefsStore store;
    // Limiting the store to the file's present size stands in for a full disk: what is there fits,
    // and growth fails.
    store.SetSizeLimit(static_cast<std::int64_t>(fs::file_size(file)));
    ASSERT_TRUE(store.Open(file));
    // 200 values of 200 characters are 40000 characters, which cannot fit without growing the
    // file.
    for (int i = 0; i < 200; ++i)
        store.SetString("board_" + std::to_string(i), std::string(200, 'x'));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Status().persisting);
    EXPECT_EQ(store.Status().problem, PrefsProblem::DiskFull);
    store.SetInt("level_22", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(errors.lines.size(), 1u);
    {
        // A separate connection shows that the failed saves left the earlier commit intact.
        PrefsStore other;
        ASSERT_TRUE(other.Open(file));
        EXPECT_EQ(SolvedLevels(other), 21);
    }

    // Zero lifts the limit, so the Retry below has room for the changes kept in memory since the
    // first failed save.
    store.SetSizeLimit(0);
    EXPECT_TRUE(store.Retry());
    EXPECT_TRUE(store.Status().persisting);
    store.Close();
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(SolvedLevels(reopened), 21);
    EXPECT_EQ(reopened.GetInt("level_22"), 1);
    EXPECT_EQ(reopened.GetString("board_199"), std::string(200, 'x'));
    EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
}

// The writer thread's commit fails the same way: nothing it held is lost, and a change made
// while it ran wins over the value it was writing.
TEST(PrefsStore, AFailedBackgroundCommitPutsItsChangesBackUnderNewerOnes) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    WriteProgress(file);

    ErrorLog errors;
    PrefsStore store;
    store.SetSizeLimit(static_cast<std::int64_t>(fs::file_size(file)));
    ASSERT_TRUE(store.Open(file));
    for (int i = 0; i < 200; ++i)
        store.SetString("board_" + std::to_string(i), std::string(200, 'x'));
    store.SetInt("level_22", 1);
    // Hands the pending changes to the writer. From here until WaitIdle the writer holds them, so
    // HasPendingChanges is false although nothing has reached the file.
    store.SaveInBackground();
    EXPECT_TRUE(store.Writing());
    EXPECT_FALSE(store.HasPendingChanges()) << "the writer holds them";
    // The writer is holding the older 200-character value for this key. When its commit fails and
    // its changes come back, they must not overwrite this one.
    store.SetString("board_7", "newer");
    // The outcome of the background commit is checked only after this wait; before it, the status
    // could still be the old one.
    store.WaitIdle();
    EXPECT_FALSE(store.Writing());
    EXPECT_FALSE(store.Status().persisting);
    EXPECT_EQ(store.Status().problem, PrefsProblem::DiskFull);
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(store.GetString("board_7"), "newer");

    store.SetSizeLimit(0);
    EXPECT_TRUE(store.Retry());
    store.Close();
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(SolvedLevels(reopened), 21);
    EXPECT_EQ(reopened.GetInt("level_22"), 1);
    EXPECT_EQ(reopened.GetString("board_199"), std::string(200, 'x'));
    EXPECT_EQ(reopened.GetString("board_7"), "newer");
}

TEST(PrefsStore, TheFolderTheFileAndItsJournalAreTheOwnersOnly) {
    // This mask lets group and others read new files, so the check passes only if the store
    // narrows the permissions itself. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t previous = umask(022);
    test::TempDir dir;
    const fs::path file = dir / "data/halvory/prefs.db";
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    // The store stays open during the checks because SQLite normally deletes the -wal file when
    // the last connection closes.
    for (const fs::path& path :
         {dir / "data", dir / "data/halvory", file, fs::path(file.string() + "-wal")}) {
        SCOPED_TRACE(path.string());
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // 077 selects the group and other bits: 0600 & 077 is 0, while 0644 & 077 is 044 and would
        // fail.
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    umask(previous);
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
    // Ending the empty transaction releases the write lock, after which a plain Save succeeds with
    // the change it kept.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasPendingChanges());
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(reopened.GetInt("kept"), 9);
}

TEST(Prefs, ForwardsToTheInstalledStoreOrAnInMemoryOne) {
    // No store is installed yet, so this value goes to the in-memory one.
    Prefs::SetInt("loose", 1);
    EXPECT_EQ(Prefs::GetInt("loose"), 1);

    test::TempDir dir;
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    Prefs::Install(&store);
    // Installing a store replaces the in-memory one as the target and copies nothing into it.
    EXPECT_FALSE(Prefs::HasKey("loose"));
    Prefs::SetFloat("volume", 0.5f);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(store.GetFloat("volume"), 0.5f);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("volume"));
    // `store` is a local, so it is uninstalled before it is destroyed. The in-memory value is
    // still there afterwards, so the DeleteAll above reached the installed store alone.
    Prefs::Install(nullptr);
    EXPECT_EQ(Prefs::GetInt("loose"), 1);
}

}  // namespace
}  // namespace halvory
