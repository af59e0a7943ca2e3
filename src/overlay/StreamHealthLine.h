#pragma once

#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Node;
class StreamConnector;
class Text;

// One line per platform that is connecting or connected, over the game screen: its state,
// seconds since the last chat line, lines per minute, reconnects and lines dropped, so a
// streamer sees at a glance that chat still arrives. F3 (or the setting
// `stream_health_line`) hides it; it is hidden anyway while nothing is streaming.
class StreamHealthLine : public Behaviour {
public:
    static constexpr float kRefreshPeriod = 1.0f;
    // 16 px tall in a 1280 x 720 window.
    static constexpr float kFontSize = 44.0f;

    // Puts the line's node over `gamePanel` and returns its behaviour.
    static StreamHealthLine* Create(Node* gamePanel);

    bool visibleByChoice = true;

    // The line for one connector, as shown (and written to the log by the connector).
    static std::string Describe(const StreamConnector& connector, double now);
    // Every line now; empty while nothing is streaming.
    static std::string CurrentText(double now);

    const std::string& shownText() const { return shown_; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Refresh();

    Text* text_ = nullptr;
    Node* background_ = nullptr;
    std::string shown_;
    float sinceRefresh_ = kRefreshPeriod;
};

}  // namespace halvory
