#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Routine.h"

namespace halvory {

// One element of a Twitch HTTP API answer's "data".
struct StreamInfo {
    std::string id, user_id, user_login, user_name, login, display_name, game_id, game_name, type, language,
        profile_image_url;
    int viewer_count = 0;
};

// The shape of the Twitch HTTP API answers the follower lookup reads.
struct StreamData {
    std::string user_id;
    int total = 0;
    std::vector<StreamInfo> data;
    // Nothing when the text is not a JSON object of that shape.
    static std::optional<StreamData> Parse(std::string_view json);
};

// Not a manager of TwitchAPI (the chat connector): a lookup of its own beside it.
// The follower and viewer lookup of the stream-start report, with its own application
// credentials (settings; without them it looks nothing up).
class TwitchAPIManager : public Behaviour {
public:
    static inline TwitchAPIManager* instance = nullptr;

    int followerCount = -1;
    int viewerCount = -1;
    int maxViewerCount = 0;

    std::string apiHost;

    // Awaitable from another routine; ends early on any failure, keeping the old figures.
    Routine GetFollowerCount(std::string username);

    void SetCredentials(std::string clientId, std::string appToken);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string clientId_;
    std::string appToken_;
    bool warned_ = false;
    HttpClient http_;
};

}  // namespace halvory
