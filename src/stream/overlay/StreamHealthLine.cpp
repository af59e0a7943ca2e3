/*
 * Shows chat connection figures as text over the game screen. Update counts unscaled time and
 * calls Refresh about once a second, or at once after F3. Refresh asks CurrentText for the text,
 * which Describe builds connector by connector, and touches the scene only when that text differs
 * from what is shown.
 */
#include "stream/overlay/StreamHealthLine.h"

#include <algorithm>
#include <cmath>

#include "content/Settings.h"
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "stream/connectors/StreamConnector.h"
#include "stream/connectors/StreamManager.h"
#include "ui/layout/LayoutKit.h"

namespace halvory {

StreamHealthLine* StreamHealthLine::Create(Node* gamePanel) {
    Node* box = LayoutKit::Box(gamePanel, "StreamHealth", {0.0f, 0.0f}, {0.0f, 0.0f}, {16.0f, 150.0f},
                               {1048.0f, 40.0f});
    // Hidden until there is a line to show: an empty line is never refreshed, and its dark box
    // would stay as a strip under the top bar.
    LayoutKit::Paint(box, Color{0, 0, 0, 0.6f}, 0, false)->SetEnabled(false);
    // Awake finds this child by the name "Text", so the name must match and the child is made
    // before the behaviour is added.
    Node* label = LayoutKit::Fill(box, "Text", 14, 2, 14, 2);
    LayoutKit::Label(label, "", 24, Color{1, 1, 1, 1}, TextAlign::Left, false, true)->SetEnabled(false);
    return box->AddComponent<StreamHealthLine>();
}

void StreamHealthLine::Awake() {
    background_ = node();
    if (Node* label = node()->Find("Text"))
        text_ = label->GetComponent<Text>();
    // The setting gives only the starting value; F3 flips this copy and does not write the setting
    // back.
    visibleByChoice = Settings::Active().GetBool("stream_health_line");
}

// A negative lastLineTime means that no chat line has arrived. Otherwise the age is rounded down:
// with now at 12.9 and the last line at 10.0 it reads 2 s.
std::string StreamHealthLine::Describe(const StreamConnector& connector, double now) {
    const ConnectorHealth health = connector.Health();
    std::string line = std::string(Name(health.platform)) + ": " + std::string(Name(health.state));
    if (health.lastLineTime < 0)
        line += " · no chat yet";
    else
        line += " · last line " +
                std::to_string(static_cast<long long>(std::floor(now - health.lastLineTime))) + " s ago";
    line += " · " + std::to_string(health.linesPerMinute) + "/min · reconnects " +
            std::to_string(health.reconnects) + " · dropped " + std::to_string(health.linesDropped);
    return line;
}

std::string StreamHealthLine::CurrentText(double now) {
    std::string text;
    if (!StreamManager::instance)
        return text;
    for (const StreamConnector* connector : StreamManager::instance->Connectors()) {
        if (connector->currentConnectionState == ConnectionState::Disconnected)
            continue;
        // The break goes between lines and never after the last, because Refresh takes the line
        // count as breaks plus one.
        if (!text.empty())
            text += "\n";
        text += Describe(*connector, now);
    }
    return text;
}

void StreamHealthLine::Update() {
    if (Input::GetKeyDown(Key::F3)) {
        visibleByChoice = !visibleByChoice;
        // Filling the timer makes the refresh happen in this same frame.
        sinceRefresh_ = kRefreshPeriod;
    }
    sinceRefresh_ += Time::unscaledDeltaTime;
    if (sinceRefresh_ >= kRefreshPeriod)
        Refresh();
}

void StreamHealthLine::Refresh() {
    sinceRefresh_ = 0.0f;
    const std::string text = visibleByChoice ? CurrentText(Time::realtimeAsDouble) : std::string();
    // shown_ starts empty, which matches the disabled box and label that Create leaves behind.
    if (text == shown_)
        return;
    shown_ = text;
    if (text_)
        text_->SetText(text);
    if (Image* image = background_->GetComponent<Image>()) {
        // Two connectors give one line break, so two lines and a height of 8 + 32 * 2 = 72.
        const int lines = text.empty() ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        background_->rect().sizeDelta.y = 8.0f + 32.0f * static_cast<float>(lines);
        image->SetEnabled(!text.empty());
    }
    if (text_)
        text_->SetEnabled(!text.empty());
}

}  // namespace halvory
