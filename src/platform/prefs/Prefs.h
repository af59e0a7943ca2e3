#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvory {

class PrefsStore;

// What the game calls to reach the preferences store. Forwards to the installed store,
// or to a private in-memory one when none is installed (tests, tools). Main thread only.
class Prefs {
public:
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
    static bool Save();
};

}  // namespace halvory
