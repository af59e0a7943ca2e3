/*
 * Counts played minutes into the preferences and posts them with device, progress and, when there
 * are any, stream figures. The timers and both stream hub events end in UploadAnalytics, which
 * applies the time gap and then starts Upload; Upload itself checks sendingData, which stays up
 * through the pause after a failure. Start subscribes to the hub with handlers that capture this,
 * and OnDestroy drops those subscriptions.
 */
#include "online/DDBBAnalytics.h"

#include "connectors/StreamManager.h"
#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "content/URLs.h"
#include "device/SteamBridge.h"
#include "online/OnlineServices.h"
#include "online/ReportForm.h"
#include "online/StreamFigures.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/LocalNames.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Time.h"

namespace halvory {
namespace {

constexpr const char* kAnalyticsPath = "/databases/Analytics/SetAllAnalytics.php";

// An id of one character, such as "0", counts as no account. Upload reads SharedInstance without a
// null check only where this returned true.
bool HasStoreAccount() {
    return SteamBridge::SharedInstance && SteamBridge::SharedInstance->steamId.size() > 1;
}

}  // namespace

std::string DDBBAnalytics::DefaultAddress() {
    const std::string& endpoint = URLs::urlSetLogError();
    const std::size_t scheme = endpoint.find("://");
    if (scheme == std::string::npos)
        return std::string("http://127.0.0.1:8765") + kAnalyticsPath;
    const std::size_t path = endpoint.find('/', scheme + 3);
    return endpoint.substr(0, path) + kAnalyticsPath;
}

DDBBAnalytics::DDBBAnalytics()
    : address(Settings::Active().GetString("analytics_url")),
      productTag_(Settings::Active().GetString("product_tag")) {
    if (address.empty())
        address = DefaultAddress();
}

void DDBBAnalytics::Start() {
    // HasKey tells a missing count from a stored 0; only a missing one falls back to the value
    // under PrefNames::totalPlaytime.
    totalPlaytime = Prefs::HasKey(totalPlaytimeSaveKey) ? Prefs::GetInt(totalPlaytimeSaveKey, 0)
                                                        : Prefs::GetInt(PrefNames::totalPlaytime, 0);
    Invoke("RestartInvokeRepeating", kFirstDelay, [this] { RestartInvokeRepeating(); });
    if (StreamManager* hub = StreamManager::instance) {
        onConnected_ = Subscription(hub->callbackOnConnected,
                                    [this](StreamingPlatform, ConnectionState state, const std::string&) {
                                        if (state == ConnectionState::Connected)
                                            OnStreamConnected();
                                    });
        onFigures_ =
            Subscription(hub->callbackOnStreamExtraInfoDownloaded, [this] { OnStreamFiguresDownloaded(); });
    }
}

void DDBBAnalytics::OnDestroy() {
    onConnected_ = Subscription();
    onFigures_ = Subscription();
}

void DDBBAnalytics::Update() {
    auxTimer += Time::deltaTime;
    if (auxTimer < 60.0f)
        return;
    // Subtracting keeps the remainder: 60.4 leaves 0.4 for the next minute. A frame counts one
    // minute at most, so 130 s leaves 70 and the next frame counts the second.
    auxTimer -= 60.0f;
    ++totalPlaytime;
    Prefs::SetInt(totalPlaytimeSaveKey, totalPlaytime);
    Prefs::Save();
}

void DDBBAnalytics::RestartInvokeRepeating() {
    // Without the cancel, each restart would add another repeating timer beside the old one.
    CancelInvoke("UploadAnalytics");
    UploadAnalytics();
    InvokeRepeating("UploadAnalytics", kPeriod, kPeriod, [this] { UploadAnalytics(); });
}

void DDBBAnalytics::OnStreamConnected() {
    RestartInvokeRepeating();
}

void DDBBAnalytics::OnStreamFiguresDownloaded() {
    // Makes the gap check in UploadAnalytics pass. It does not get past sendingData, so figures
    // that arrive during an upload or its retry pause start nothing.
    lastDataSent = -999999.0f;
    UploadAnalytics();
}

void DDBBAnalytics::UploadAnalytics() {
    // lastDataSent moves only on success, so a failed upload does not hold back its own retry.
    if (Time::realtimeSinceStartup - lastDataSent < kMinGap)
        return;
    if (!IsActiveAndEnabled())
        return;
    StartRoutine(Upload());
}

Routine DDBBAnalytics::Upload() {
    if (sendingData)
        co_return;
    IDeviceInfo& device = DeviceInfo::Current();
    const bool store = HasStoreAccount();
    std::string deviceName = "Android";
    if (ProjectConfig::currentDevice == Device::PC)
        deviceName = store ? "Steam" : DeviceName(Device::PC);
    ReportForm form;
    form.AddNamed("game", productTag_)
        .AddNamed("systemLanguage", device.SystemLanguage())
        .AddNamed("device", deviceName)
        .AddNamed("deviceId", store ? SteamBridge::SharedInstance->steamId : device.DeviceId())
        .AddNamed("deviceUsername",
                  store ? SteamBridge::SharedInstance->steamName : LocalNames::UserTag(device))
        .AddNamed("totalPlaytime", totalPlaytime)
        .AddNamed("gameprogress", GameData::instance ? GameData::instance->GetAllStarsCount() : 0)
        .AddNamed("gameVersion", device.AppVersion());
    if (std::optional<StreamFigures> stream = StreamFigures::Current()) {
        form.AddNamed("streamingPlatform", stream->platform)
            .AddNamed("streamId", stream->streamId)
            .AddNamed("channelName", stream->channel.empty() ? stream->streamId : stream->channel)
            .AddNamed("viewers", stream->viewers)
            .AddNamed("followers", stream->followers);
    }
    auto request = OnlineServices::Post(address, form.fields());
    if (!request)
        co_return;
    // Raised only once a request exists, so the early return above leaves no flag behind.
    sendingData = true;
    co_await request->Wait();
    if (request->Succeeded()) {
        lastDataSent = Time::realtimeSinceStartup;
        sendingData = false;
        co_return;
    }
    Log::Info(">>> Analytics upload failed; trying again in a minute");
    co_await Seconds(kRetry);
    // Must come before the restart, whose immediate Upload would otherwise return at its first
    // check.
    sendingData = false;
    RestartInvokeRepeating();
}

}  // namespace halvory
