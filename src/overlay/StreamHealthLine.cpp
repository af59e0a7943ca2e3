/*
 * Builds a text line for each active connector and shows the lines in a box over the game panel.
 * Update refreshes about once a second, or at once on F3; Refresh composes the text, and only when
 * it differs from what is shown resizes the box and moves the pop-ups. The node is built hidden,
 * and the first non-empty text reveals it.
 */
#include "overlay/StreamHealthLine.h"

#include <algorithm>
#include <cmath>

#include "connectors/StreamConnector.h"
#include "connectors/StreamManager.h"
#include "content/Settings.h"
#include "kit/LayoutKit.h"
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "stream/play/StreamMerge.h"
#include "stream/play/StreamUI.h"

namespace halvory {

StreamHealthLine* StreamHealthLine::Create(Node* gamePanel) {
    Node* box = LayoutKit::Box(gamePanel, "StreamHealth", {0.0f, 0.0f}, {0.0f, 0.0f}, {16.0f, 150.0f},
                               {1048.0f, 40.0f});
    // Hidden until there is a line to show: an empty line is never refreshed, and its dark box
    // would stay as a strip under the top bar.
    LayoutKit::Paint(box, Color{0, 0, 0, 0.6f}, 0, false)->SetEnabled(false);
    Node* label = LayoutKit::Fill(box, "Text", 14, 2, 14, 2);
    LayoutKit::Label(label, "", kFontSize, Color{1, 1, 1, 1}, TextAlign::Left, false, true)
        ->SetEnabled(false);
    // Added after the label, which Awake looks up by the name "Text".
    return box->AddComponent<StreamHealthLine>();
}

void StreamHealthLine::Awake() {
    background_ = node();
    if (Node* label = node()->Find("Text"))
        text_ = label->GetComponent<Text>();
    visibleByChoice = Settings::Active().GetBool("stream_health_line");
}

std::string StreamHealthLine::Describe(const StreamConnector& connector, double now) {
    const ConnectorHealth health = connector.Health();
    std::string line = std::string(Name(health.platform)) + ": ";
    if (connector.IsRetrying()) {
        // A lost chat must show on screen, with when the next try comes and why.
        const double left = connector.NextRetryAt() - now;
        line += left > 0.0
                    ? "Reconnecting in " + std::to_string(static_cast<long long>(std::ceil(left))) + " s…"
                    : std::string("Reconnecting…");
        line += " (" + std::string(Name(connector.RetryReason())) + ")";
    } else {
        line += std::string(Name(health.state));
        if (connector.IsConnected() && connector.Recovered())
            line += " again";
    }
    // A negative time marks a connector that has received no line yet.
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
        if (!text.empty())
            text += "\n";
        text += Describe(*connector, now);
    }
    // The merge notice goes last and disappears by itself once `noticeUntil` has passed. It can
    // also be the whole text when no connector is active.
    if (StreamMerge::instance && now < StreamMerge::instance->noticeUntil)
        text += (text.empty() ? "" : "\n") + StreamMerge::instance->notice;
    return text;
}

void StreamHealthLine::Update() {
    if (Input::GetKeyDown(Key::F3)) {
        visibleByChoice = !visibleByChoice;
        // Filling the timer makes the refresh below run in this same frame, so the key answers at
        // once.
        sinceRefresh_ = kRefreshPeriod;
    }
    // Unscaled time keeps the line current even when game time is slowed or stopped.
    sinceRefresh_ += Time::unscaledDeltaTime;
    if (sinceRefresh_ >= kRefreshPeriod)
        Refresh();
}

void StreamHealthLine::Refresh() {
    sinceRefresh_ = 0.0f;
    const std::string text = visibleByChoice ? CurrentText(Time::realtimeAsDouble) : std::string();
    // Layout is touched only on a change. As `shown_` starts empty, a first empty text also ends
    // here, which is why Create disables the image and label itself.
    if (text == shown_)
        return;
    shown_ = text;
    if (text_)
        text_->SetText(text);
    if (Image* image = background_->GetComponent<Image>()) {
        // A line too long for the width wraps; the box grows with it.
        const float width = background_->rect().sizeDelta.x - 28.0f;
        // Measured after SetText, so the height belongs to the new text. The 28 taken off the
        // width is the label's 14 on each side.
        const float height = text.empty() || !text_ ? 0.0f : text_->PreferredSize(width).y;
        background_->rect().sizeDelta.y = text.empty() ? 0.0f : 8.0f + height;
        image->SetEnabled(!text.empty());
    }
    if (text_)
        text_->SetEnabled(!text.empty());
    // The winner column starts under the line, so neither hides the other.
    if (StreamUI::instance) {
        // A box at y 150 that is 58 tall puts the pop-ups at 208; an empty text gives them back
        // the space from 0.
        const RectTransform& box = background_->rect();
        StreamUI::instance->KeepPopUpsBelow(text.empty() ? 0.0f : box.anchoredPosition.y + box.sizeDelta.y);
    }
}

}  // namespace halvory
