#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvory {

class PrefsStore;

// What the game calls to reach the preferences store. Forwards to the installed store,
// or to a private in-memory one when none is installed (tests, tools). Main thread only.
//
// Writing the file is a durable commit, too slow for a frame at all: while a frame loop runs,
// Save only marks the store changed and the frame's end hands the changes to the store's
// writer thread, at once when the last commit is a second old and otherwise once it is, so a
// kill loses at most the last second. SaveNow is for the moments that cannot wait (quit,
// reset, leaving): it waits for a write under way and commits the rest itself.
class Prefs {
public:
    static constexpr double kCommitInterval = 1.0;  // seconds between commits, at least

    // The store is not owned; nullptr goes back to the in-memory one.
    static void Install(PrefsStore* store);
    static PrefsStore& Store();

    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Marks the store changed (commits at once when no frame loop runs). Returns whether
    // changes reach the file, as far as is known now.
    static bool Save();
    // Commits every pending change now. Returns whether they reached the file.
    static bool SaveNow();
    // The frame's end: starts a background commit when Save marked changes and the last one
    // started at least kCommitInterval before `now` (seconds on the loop's clock).
    static void CommitIfDue(double now);
    // Whether a Save waits for the frame's end or its commit is still under way.
    static bool CommitPending();
};

}  // namespace halvory
