#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class AdsManager;
class Node;

// Shows one object while a rewarded advert is ready and another while none is; either may
// be absent. Acts only while this component is enabled.
class EnableWhenRewardedAdReady : public Behaviour {
public:
    Node* enableOnAdReady = nullptr;
    Node* enableOnAdNotReady = nullptr;

    void Apply(bool ready);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    AdsManager* ads_ = nullptr;  // the manager subscribed to
    Event<bool>::Token token_ = 0;
};

}  // namespace halvory
