#include "platform/prefs/Prefs.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/FrameLoop.h"

namespace halvory {
namespace {

PrefsStore* installed = nullptr;

// The frame-end commit: one loop at a time, picked up by the first Save it runs.
bool dirty = false;
bool committedOnce = false;
double lastCommit = 0.0;
std::uint64_t attachedLoop = 0;
Subscription frameEnd;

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
    // Changes marked for the frame's end belong to the store being replaced.
    if (store != installed) {
        if (dirty)
            SaveNow();
        else if (installed)
            installed->WaitIdle();
    }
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
    FrameLoop* loop = FrameLoop::Current();
    if (!loop)
        return SaveNow();
    if (attachedLoop != loop->id()) {
        attachedLoop = loop->id();
        committedOnce = false;  // each loop's clock starts afresh
        frameEnd = Subscription(loop->OnFrameEnd(), [loop] { CommitIfDue(loop->clock().Now()); });
    }
    dirty = true;
    return Store().Status().persisting;
}

bool Prefs::SaveNow() {
    dirty = false;
    return Store().Save();
}

void Prefs::CommitIfDue(double now) {
    PrefsStore& store = Store();
    store.Poll();
    if (!dirty || (committedOnce && now - lastCommit < kCommitInterval))
        return;
    // Due while the writer is still busy: the changes go the frame it is free.
    if (store.Writing())
        return;
    committedOnce = true;
    lastCommit = now;
    dirty = false;
    // A failed commit leaves the changes pending in the store; the next Save tries again.
    store.SaveInBackground();
}

bool Prefs::CommitPending() {
    return dirty || Store().Writing();
}

}  // namespace halvory
