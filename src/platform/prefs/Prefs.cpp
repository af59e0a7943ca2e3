/*
 * Routes each preferences call to one store, chosen anew at the time of the call: the installed
 * one, else a shared in-memory store made on first use. Switching stores moves no values, so what
 * was set before Install stays behind in the in-memory store.
 */
#include "platform/prefs/Prefs.h"

#include "platform/prefs/PrefsStore.h"

namespace halvory {
namespace {

PrefsStore* installed = nullptr;

PrefsStore& Fallback() {
    static PrefsStore* store = [] {
        auto* s = new PrefsStore();  // never destroyed: callers may run during static teardown
        s->OpenInMemory();
        return s;
    }();
    return *store;
}

}  // namespace

void Prefs::Install(PrefsStore* store) {
    installed = store;
}

// A kept reference does not follow a later Install, so ask again for each use.
PrefsStore& Prefs::Store() {
    return installed ? *installed : Fallback();
}

int32_t Prefs::GetInt(std::string_view key, int32_t def) {
    return Store().GetInt(key, def);
}
float Prefs::GetFloat(std::string_view key, float def) {
    return Store().GetFloat(key, def);
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Store().GetString(key, def);
}
void Prefs::SetInt(std::string_view key, int32_t value) {
    Store().SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}
bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
bool Prefs::Save() {
    return Store().Save();
}

}  // namespace halvory
