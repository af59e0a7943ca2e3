/*
 * Collects the ids of opened levels and of levels completed without hints, and reports them to the
 * server in batches. The Add methods put an id in a pending list and store it; ReportRoutine posts
 * a snapshot of both lists at intervals and moves the ids to the sent lists once the server
 * confirms. The sent lists are stored too, so an id is not queued again on a later run. Start must
 * load the five lists before the routine begins, since they decide what counts as new.
 */
#include "online/LevelFeedback.h"

#include <algorithm>

#include "content/ExtensionMethods.h"
#include "content/PrefNames.h"
#include "content/ScreenFlow.h"
#include "content/URLs.h"
#include "online/OnlineServices.h"
#include "online/ReportForm.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {
namespace {

bool Holds(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Drops empty pieces and repeats, so "a,,b,a" loads as a and b, in stored order.
std::vector<std::string> Load(const char* key) {
    std::vector<std::string> list;
    for (const std::string& id : ExtensionMethods::SplitBy(Prefs::GetString(key, ""), ","))
        if (!id.empty() && !Holds(list, id))
            list.push_back(id);
    return list;
}

// The inverse of Load, so an id must not contain a comma. The separator test relies on ids not
// being empty, which Load and both Add methods ensure.
std::string Joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& id : list) {
        if (!text.empty())
            text += ',';
        text += id;
    }
    return text;
}

// While this holds, the Add methods ignore levels, so unattended play does not enter the feedback.
bool OnAfkStream() {
    return ScreenFlow::UnattendedModeOn();
}

}  // namespace

void LevelFeedback::Awake() {
    PublishInstance(instance, this);
}

void LevelFeedback::Start() {
    pendantOpenedLevel = Load(PrefNames::strPendantOpened);
    pendantCompletedLevel = Load(PrefNames::strPendantCompleted);
    sentOpenedLevel = Load(PrefNames::strSentOpened);
    sentCompletedLevel = Load(PrefNames::strSentCompleted);
    levelsWhereUsedHints = Load(PrefNames::strLevelsWhereUsedHints);
    StartRoutine(ReportRoutine());
}

void LevelFeedback::OnDestroy() {
    RetractInstance(instance, this);
}

void LevelFeedback::AddOpenedLevel(std::string_view newLevelName) {
    if (OnAfkStream() || newLevelName.empty())
        return;
    if (Holds(pendantOpenedLevel, newLevelName) || Holds(sentOpenedLevel, newLevelName))
        return;
    pendantOpenedLevel.emplace_back(newLevelName);
    // Stored at once: a run that ends before the next report must not lose it.
    SavePending();
}

void LevelFeedback::AddCompletedLevel(std::string_view newLevelName, bool usedHints) {
    if (OnAfkStream() || newLevelName.empty())
        return;
    // The first completion decides. After one with hints, a later one without them is ignored;
    // after one without hints, later use of hints changes nothing.
    if (Holds(levelsWhereUsedHints, newLevelName) || Holds(pendantCompletedLevel, newLevelName) ||
        Holds(sentCompletedLevel, newLevelName))
        return;
    // This list stays on the device: it is no part of the report and serves only the check above.
    if (usedHints) {
        levelsWhereUsedHints.emplace_back(newLevelName);
        Prefs::SetString(PrefNames::strLevelsWhereUsedHints, Joined(levelsWhereUsedHints));
        Prefs::Save();
    } else {
        pendantCompletedLevel.emplace_back(newLevelName);
        SavePending();
    }
}

void LevelFeedback::SavePending() {
    Prefs::SetString(PrefNames::strPendantOpened, Joined(pendantOpenedLevel));
    Prefs::SetString(PrefNames::strPendantCompleted, Joined(pendantCompletedLevel));
    Prefs::Save();
}

void LevelFeedback::SaveSent() {
    Prefs::SetString(PrefNames::strSentOpened, Joined(sentOpenedLevel));
    Prefs::SetString(PrefNames::strSentCompleted, Joined(sentCompletedLevel));
    // SavePending writes the other two lists and makes the single Save call, so the move from
    // pending to sent is stored in one go.
    SavePending();
}

Routine LevelFeedback::ReportRoutine() {
    co_await Seconds(secondsFirstMessage);
    while (true) {
        if (!pendantOpenedLevel.empty() || !pendantCompletedLevel.empty()) {
            // What this report holds: ids added while it is in flight stay pending for the next.
            const std::vector<std::string> opened = pendantOpenedLevel;
            const std::vector<std::string> completed = pendantCompletedLevel;
            // The union without repeats: opened a,b and completed b,c give a,b,c.
            std::vector<std::string> single = opened;
            for (const std::string& id : completed)
                if (!Holds(single, id))
                    single.push_back(id);
            ReportForm form;
            form.Add(&URLs::SingleListPost, Joined(single))
                .Add(&URLs::OpenedLevelsPost, Joined(opened))
                .Add(&URLs::CompletedLevelsPost, Joined(completed));
            auto request = OnlineServices::Post(URLs::urlSetLevelFeedback(), form.fields());
            // Stays false when no request could be made, so that case is handled like a failed one
            // and the ids wait for the next round.
            bool confirmed = false;
            if (request) {
                co_await request->Wait();
                confirmed = request->Succeeded();
                if (!confirmed)
                    Log::Info(">>> Level feedback not confirmed; the levels stay pending");
            }
            if (confirmed) {
                auto move = [](const std::vector<std::string>& reported, std::vector<std::string>& pending,
                               std::vector<std::string>& sent) {
                    for (const std::string& id : reported) {
                        // Erased one by one because the list may have grown during the wait: with
                        // a,b reported and a,b,c pending, c remains and a,b go to sent.
                        std::erase(pending, id);
                        if (!Holds(sent, id))
                            sent.push_back(id);
                    }
                };
                move(opened, pendantOpenedLevel, sentOpenedLevel);
                move(completed, pendantCompletedLevel, sentCompletedLevel);
                // Until this is stored the ids are still pending in the preferences, so a run that
                // ends before it reports them again next time.
                SaveSent();
            } else {
                SavePending();
            }
        }
        // Outside the check for pending ids, so an idle round waits too; without it the loop would
        // spin and never give control back.
        co_await Seconds(secondsPerMessage);
    }
}

}  // namespace halvory
