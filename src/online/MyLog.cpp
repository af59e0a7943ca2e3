/*
 * Copies log messages into a text component on its own node, keeping the newest ones. The
 * subscription lives from OnEnable to OnDisable, and each accepted message rebuilds the whole text
 * from the queue.
 */
#include "online/MyLog.h"

#include "platform/runtime/Node.h"
#include "platform/scene/Text.h"

namespace halvory {

void MyLog::Awake() {
    node()->rect().Stretch();
    text_ = node()->AddComponent<Text>();
    text_->style.fontSize = 25.0f;
    text_->style.color = Color{1.0f, 0.0f, 0.0f, 1.0f};
    text_->style.align = TextAlign::TopLeft;
    // With rich text off, anything in a message that looks like markup is shown as written.
    text_->style.richText = false;
    text_->raycastTarget = false;
}

void MyLog::OnEnable() {
    onLog_ = Subscription(Log::OnMessage(),
                          [this](LogType type, const std::string& message, const std::string& stack) {
                              OnLogMessage(type, message, stack);
                          });
}

void MyLog::OnDisable() {
    onLog_ = Subscription();
}

void MyLog::OnLogMessage(LogType type, const std::string& message, const std::string& stackTrace) {
    if (type == LogType::Warning)
        return;
    std::string line = "\n [" + std::string(LogTypeName(type)) + "] : " + message;
    if (type == LogType::Exception)
        line += "\n" + stackTrace;
    myLogQueue_.push_back(std::move(line));
    // The limit counts messages, not screen lines: an exception with its long stack trace takes
    // one place in the queue.
    while (myLogQueue_.size() > kKeptLines)
        myLogQueue_.pop_front();
    myLog_.clear();
    for (const std::string& queued : myLogQueue_)
        myLog_ += queued;
    if (text_)
        text_->SetText(myLog_);
}

}  // namespace halvory
