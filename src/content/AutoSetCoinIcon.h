#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class GameData;

// Shows the current game mode's coin icon on the Image of its node, from its start and
// again at every change of mode.
class AutoSetCoinIcon : public Behaviour {
public:
    void Refresh();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    GameData* subscribedTo_ = nullptr;
    Event<>::Token token_ = 0;
};

}  // namespace halvory
