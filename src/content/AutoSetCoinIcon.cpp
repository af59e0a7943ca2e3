/*
 * Copies the coin texture of the current game mode into the node's Image, once at start and then
 * on each OnGamemodeChange event, until the component is destroyed.
 */
#include "content/AutoSetCoinIcon.h"

#include "content/GameData.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"

namespace halvory {

void AutoSetCoinIcon::Start() {
    GameData* data = GameData::instance;
    if (!data) {
        Log::Warning("AutoSetCoinIcon on '" + node()->Path() + "': no GameData to follow");
        return;
    }
    subscribedTo_ = data;
    // The lambda captures `this`, so the token and the GameData it came from are kept for
    // OnDestroy to unsubscribe with.
    token_ = data->OnGamemodeChange.Subscribe([this] { Refresh(); });
    Refresh();
}

void AutoSetCoinIcon::OnDestroy() {
    // Only while that GameData lives: once it is gone, its event went with it.
    if (subscribedTo_ && GameData::instance == subscribedTo_)
        subscribedTo_->OnGamemodeChange.Unsubscribe(token_);
    subscribedTo_ = nullptr;
}

void AutoSetCoinIcon::Refresh() {
    Image* image = node()->GetComponent<Image>();
    const GameData* data = GameData::instance;
    if (!image || !data)
        return;
    const PackSpawner* mode = data->CurrentGamemode();
    // With no current mode the picture becomes 0, so the previous coin does not linger.
    image->picture = mode ? mode->coinIcon.Texture() : 0;
}

}  // namespace halvory
