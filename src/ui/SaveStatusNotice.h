#pragma once

#include <set>
#include <string>

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;
class Text;

// Tells the player, once per cause and run, when progress cannot be saved (and why) or when
// a damaged save was set aside (and where it was kept), and while progress lives in memory
// only, tries the file again every `retryPeriod` seconds. A banner over every screen; a
// press hides it, as does the end of `shownFor`.
class SaveStatusNotice final : public Behaviour {
public:
    static constexpr float kRetryPeriod = 30.0f;
    static constexpr float kShownFor = 12.0f;

    Node* banner = nullptr;
    Text* message = nullptr;
    float retryPeriod = kRetryPeriod;
    float shownFor = kShownFor;

    // Builds the hidden banner under `parent` with this component on it. Nodes:
    // SaveNotice, SaveNotice/Banner, SaveNotice/Banner/Message.
    static SaveStatusNotice* Build(Node* parent);

    // The sheet id for a cause (for the exit pop-up and the banner).
    static const char* ReasonId(PrefsProblem problem);

    void Hide();
    bool IsShown() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Check();
    void Show(const std::string& text);

    Event<>::Token statusToken_ = 0;
    PrefsStore* store_ = nullptr;
    std::set<PrefsProblem> told_;
    bool toldDamaged_ = false;
};

}  // namespace halvory
