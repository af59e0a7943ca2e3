#include "connectors/twitch/TwitchAPIManager.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/text/PercentEncode.h"

namespace halvory {
namespace {

std::string Text(const nlohmann::json& object, const char* name) {
    if (!object.contains(name))
        return {};
    const nlohmann::json& v = object[name];
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    return {};
}

int Int(const nlohmann::json& object, const char* name) {
    if (!object.contains(name) || !object[name].is_number())
        return 0;
    const double d = object[name].get<double>();
    if (!(d > 0.0))
        return 0;
    return d > 2147483647.0 ? 2147483647 : static_cast<int>(d);
}

}  // namespace

std::optional<StreamData> StreamData::Parse(std::string_view json) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    StreamData out;
    out.user_id = Text(doc, "user_id");
    out.total = Int(doc, "total");
    if (doc.contains("data")) {
        if (!doc["data"].is_array())
            return std::nullopt;
        for (const nlohmann::json& item : doc["data"]) {
            if (!item.is_object())
                return std::nullopt;
            StreamInfo info;
            info.id = Text(item, "id");
            info.user_id = Text(item, "user_id");
            info.user_login = Text(item, "user_login");
            info.user_name = Text(item, "user_name");
            info.login = Text(item, "login");
            info.display_name = Text(item, "display_name");
            info.game_id = Text(item, "game_id");
            info.game_name = Text(item, "game_name");
            info.type = Text(item, "type");
            info.language = Text(item, "language");
            info.profile_image_url = Text(item, "profile_image_url");
            info.viewer_count = Int(item, "viewer_count");
            out.data.push_back(std::move(info));
        }
    }
    return out;
}

void TwitchAPIManager::Awake() {
    PublishInstance(instance, this);
    const Settings& s = Settings::Active();
    apiHost = s.GetString("twitch_api_host");
    SetCredentials(s.GetString("twitch_client_id"), s.GetString("twitch_app_token"));
}

void TwitchAPIManager::OnDestroy() {
    http_.CancelAll();
    RetractInstance(instance, this);
}

void TwitchAPIManager::SetCredentials(std::string clientId, std::string appToken) {
    clientId_ = std::move(clientId);
    appToken_ = std::move(appToken);
}

Routine TwitchAPIManager::GetFollowerCount(std::string username) {
    if (username.empty())
        co_return;
    if (clientId_.empty() || appToken_.empty()) {
        if (!warned_)
            Log::Info("Twitch follower lookup is off: no application client id and token are set");
        warned_ = true;
        co_return;
    }
    const HttpHeaders headers = {{"Authorization", "Bearer " + appToken_}, {"Client-ID", clientId_}};
    auto user = http_.Get(apiHost + "/helix/users?login=" + PercentEncode(username), headers);
    co_await user->Wait();
    std::optional<StreamData> users = user->Succeeded() ? StreamData::Parse(user->body) : std::nullopt;
    if (!users || users->data.empty())
        co_return;
    const std::string id = users->data.front().id;
    if (!id.empty()) {
        auto followers =
            http_.Get(apiHost + "/helix/channels/followers?broadcaster_id=" + PercentEncode(id), headers);
        co_await followers->Wait();
        if (auto parsed = followers->Succeeded() ? StreamData::Parse(followers->body) : std::nullopt)
            followerCount = parsed->total;
    }
    auto streams = http_.Get(apiHost + "/helix/streams?user_login=" + PercentEncode(username), headers);
    co_await streams->Wait();
    if (auto parsed = streams->Succeeded() ? StreamData::Parse(streams->body) : std::nullopt) {
        if (!parsed->data.empty()) {
            viewerCount = parsed->data.front().viewer_count;
            if (viewerCount > maxViewerCount)
                maxViewerCount = viewerCount;
        }
    }
}

}  // namespace halvory
