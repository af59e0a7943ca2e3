/*
 * Keeps the play counters in the stored preferences and sends two reports, one for the login and
 * one for the stream on air. Awake loads the counters before Start sends the login, since that
 * report carries the absolute minutes. Update turns frame time into minutes, while the other
 * counters are stored at the moment they change. The stream report queues its own next run by
 * name, and a failed send replaces that run with an earlier one.
 */
#include "online/PlayerAnalytics.h"

#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/TextLookup.h"
#include "content/URLs.h"
#include "device/SteamBridge.h"
#include "online/LocalTime.h"
#include "online/OnlineServices.h"
#include "online/ReportForm.h"
#include "online/StreamFigures.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"

namespace halvory {
namespace {

// Counts as not complete while no GameData exists, so minutes and keypad uses are still stored
// then.
bool GameComplete() {
    return GameData::instance && GameData::instance->IsGameCompleteForHighscores();
}

std::string CurrentLanguageName() {
    return std::string(LanguageName(TextLookup::CurrentLanguage()));
}

}  // namespace

void PlayerAnalytics::Awake() {
    PublishInstance(instance, this);
    nickname = Prefs::GetString(PrefNames::nickname, "");
    playedMinutes = Prefs::GetInt(PrefNames::totalPlaytime, 0);
    absolutePlayTime = Prefs::GetInt(PrefNames::absolutePlayTime, 0);
    keypadUses = Prefs::GetInt(PrefNames::keypadUses, 0);
    SetDailyChecks();
}

void PlayerAnalytics::Start() {
    SendLogin();
}

void PlayerAnalytics::Update() {
    CountPlayedMinutes();
}

void PlayerAnalytics::OnDestroy() {
    RetractInstance(instance, this);
}

// Runs once per start, from Awake. Any date other than the stored one adds a day: two starts on
// 2024/05/01 and one on 2024/05/02 give 2. On a first run the stored day is empty, so the count
// becomes 1.
void PlayerAnalytics::SetDailyChecks() {
    const std::string today = FormatDate(LocalTime::Now(), "yyyy/MM/dd");
    if (!Prefs::HasKey(PrefNames::firstPlayedDay))
        Prefs::SetString(PrefNames::firstPlayedDay, today);
    if (Prefs::GetString(PrefNames::lastPlayedDay, "") != today) {
        Prefs::SetString(PrefNames::lastPlayedDay, today);
        Prefs::SetInt(PrefNames::totalPlayedDays, Prefs::GetInt(PrefNames::totalPlayedDays, 0) + 1);
    }
    Prefs::Save();
}

void PlayerAnalytics::CountPlayedMinutes() {
    auxTimer += Time::deltaTime;
    if (auxTimer < 60.0f)
        return;
    // Subtracting keeps the remainder: 60.4 s leaves 0.4 s for the next minute. At most one minute
    // is counted per frame, so a larger backlog is worked off over the following frames.
    auxTimer -= 60.0f;
    ++playedMinutes;
    ++absolutePlayTime;
    // The stored total stops growing at completion; the absolute time below goes on.
    if (!GameComplete())
        Prefs::SetInt(PrefNames::totalPlaytime, playedMinutes);
    Prefs::SetInt(PrefNames::absolutePlayTime, absolutePlayTime);
    Prefs::Save();
}

void PlayerAnalytics::SetNickname(std::string_view newName) {
    nickname = std::string(newName);
    Prefs::SetString(PrefNames::nickname, nickname);
    Prefs::Save();
}

void PlayerAnalytics::AddWatchedAd() {
    Prefs::SetInt(PrefNames::totalWatchedAds, Prefs::GetInt(PrefNames::totalWatchedAds, 0) + 1);
    Prefs::Save();
}

void PlayerAnalytics::AddUsedHint(int32_t newAmount) {
    const int32_t before = Prefs::GetInt(PrefNames::totalUsedHints, 0);
    Prefs::SetInt(PrefNames::totalUsedHints, before + newAmount);
    Prefs::Save();
    if (before >= 100 && SteamBridge::SharedInstance)
        SteamBridge::SharedInstance->SetAchievement("achievement_100hints");
}

void PlayerAnalytics::IncreaseKeypadUses() {
    if (keypadAlreadyUsedThisSession || GameComplete())
        return;
    // Set for the rest of the run, so later calls return before touching the preferences.
    keypadAlreadyUsedThisSession = true;
    keypadUses = Prefs::GetInt(PrefNames::keypadUses, 0) + 1;
    Prefs::SetInt(PrefNames::keypadUses, keypadUses);
    Prefs::Save();
}

void PlayerAnalytics::SendLogin() {
    if (ProjectConfig::currentDevice != Device::PC || !SteamBridge::SharedInstance)
        return;
    const std::string& id = SteamBridge::SharedInstance->steamId;
    // Both "-" and an empty id mean there is no account to report.
    if (id == "-" || id.empty())
        return;
    ReportForm form;
    form.Add(&URLs::steamId, id)
        .Add(&URLs::steamName, SteamBridge::SharedInstance->steamName)
        .Add(&URLs::gameVersion, DeviceInfo::Current().AppVersion())
        .Add(&URLs::minutesPost, absolutePlayTime);
    OnlineServices::Post(URLs::urlSetLoginUser(), form.fields());
}

void PlayerAnalytics::SendStreamInfo() {
    // The queued call is itself the throttle: while one is pending, calls from elsewhere end here.
    if (IsInvoking("SendStreamInfo"))
        return;
    // The channel on air, as the hub knows it: the older readers never log in themselves.
    const std::optional<StreamFigures> stream = StreamFigures::Current();
    std::string twitchName, tiktokName;
    if (stream && stream->platform == "Twitch")
        twitchName = stream->channel;
    // TikTok falls back to the stream id when the channel is empty. Other platforms leave both
    // names empty, so nothing is sent and no next run is queued.
    if (stream && stream->platform == "Tiktok")
        tiktokName = stream->channel.empty() ? stream->streamId : stream->channel;
    if (twitchName.empty() && tiktokName.empty())
        return;
    StartRoutine(SendNewStream(twitchName, tiktokName, stream->followers, stream->viewers));
    Invoke("SendStreamInfo", kStreamReportPeriod, [this] { SendStreamInfo(); });
}

// The names are taken by value because the routine outlives the caller's local strings while it
// waits for the answer.
Routine PlayerAnalytics::SendNewStream(std::string twitchName, std::string tiktokName, int followers,
                                       int viewers) {
    const bool twitch = !twitchName.empty();
    ReportForm form;
    // The figures go to one platform only: a TikTok stream with 40 viewers sends 0 and 0 for
    // Twitch and 40 for TikTok. TikTok followers are not sent.
    form.Add(&URLs::devicePost, ProjectConfig::GetSpecificDevicePlatform())
        .Add(&URLs::deviceIdPost, ProjectConfig::GetSpecificDeviceId())
        .Add(&URLs::twitchNamePost, twitchName)
        .Add(&URLs::twitchFollowersPost, twitch ? followers : 0)
        .Add(&URLs::twitchViewersPost, twitch ? viewers : 0)
        .Add(&URLs::tiktokNamePost, tiktokName)
        .Add(&URLs::tiktokViewersPost, twitch ? 0 : viewers)
        .Add(&URLs::deviceLangPost, CurrentLanguageName());
    auto request = OnlineServices::Post(URLs::urlSetNewStream(), form.fields());
    // With reports off there is nothing to wait for, and the run already queued stays as it is.
    if (!request)
        co_return;
    co_await request->Wait();
    if (!request->Succeeded()) {
        Log::Info(">>> Error sending the stream report; trying again in a minute");
        // The 600 s run is still queued here; without the cancel it would remain beside the 60 s
        // retry.
        CancelInvoke("SendStreamInfo");
        Invoke("SendStreamInfo", kStreamReportRetry, [this] { SendStreamInfo(); });
    }
}

}  // namespace halvory
