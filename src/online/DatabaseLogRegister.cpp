/*
 * Records log messages in a bounded list and posts errors and exceptions together with recent
 * history. OnLogMessage filters, trims and stores an entry, then starts ErrorSender unless
 * uploadingLog is up. ErrorSender holds that flag through the post and the pause after it, while
 * SendError runs the same coroutine without touching the flag.
 */
#include "online/DatabaseLogRegister.h"

#include "content/ProjectConfig.h"
#include "content/URLs.h"
#include "online/OnlineServices.h"
#include "online/ReportForm.h"
#include "online/StreamFigures.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/LocalNames.h"
#include "platform/text/Numbers.h"

namespace halvory {

namespace {

// At most `limit` bytes, never ending inside a character (the server takes only UTF-8).
std::string CutUtf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // text[end] is the first byte dropped; while it is a continuation byte (10xxxxxx), the cut
    // would split a character. For "aé" (61 C3 A9) and limit 2, A9 moves end to 1, C3 stops the
    // loop and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace

void DatabaseLogRegister::Awake() {
    onLog_ = Subscription(Log::OnMessage(),
                          [this](LogType type, const std::string& message, const std::string& stack) {
                              OnLogMessage(type, message, stack);
                          });
}

void DatabaseLogRegister::OnDestroy() {
    onLog_ = Subscription();
}

void DatabaseLogRegister::OnLogMessage(LogType type, const std::string& message,
                                       const std::string& stackTrace) {
    if (type != LogType::Error && type != LogType::Log && type != LogType::Exception)
        return;
    for (const std::string& ignored : ignoredErrors) {
        // find("") matches at 0 in any string, so an empty item would silence the whole log.
        if (ignored.empty())
            continue;
        if (message.find(ignored) != std::string::npos || stackTrace.find(ignored) != std::string::npos)
            return;
    }
    // Trimmed before the comparison below, so two traces that agree in the bytes kept count as
    // equal.
    LogStruct entry{LogTypeName(type), CutUtf8(message, kMaxMessage), CutUtf8(stackTrace, kMaxStackTrace)};
    // A repeat of the newest entry's trace is the same fault again. Our log lines mostly carry
    // no trace, so without one only the same message counts as a repeat.
    if (!logs_.empty() && logs_.back().stackTrace == entry.stackTrace &&
        (!entry.stackTrace.empty() || logs_.back().message == entry.message))
        return;
    logs_.push_back(entry);
    while (logs_.size() > kKeptEntries) {
        logs_.pop_front();
        // Keeps entry numbers stable: entry i sits at logs_[i - firstIndex_]. After 205 entries
        // firstIndex_ is 5 and the list holds 5 to 204.
        ++firstIndex_;
    }
    // Errors that arrive during a report or its pause stop here; they are recorded and can reach
    // the server only in the history of a later report.
    if (type == LogType::Log || uploadingLog)
        return;
    if (!IsActiveAndEnabled())
        return;
    StartRoutine(ErrorSender(std::move(entry), true));
}

std::string DatabaseLogRegister::History() const {
    std::string history;
    const std::size_t count = RecordedCount();
    const std::size_t last = count < kHistory ? 0 : count - kHistory;
    // With 12 entries last is 2 and i runs from 11 down to 2. The test comes before the decrement,
    // so the body never sees a wrapped index when last is 0.
    for (std::size_t i = count; i-- > last;) {
        // Protects the unsigned subtraction below; it would matter only if kKeptEntries were
        // smaller than kHistory.
        if (i < firstIndex_)
            break;
        history += "LOG " + FormatInt(i) + ": " + logs_[i - firstIndex_].message + " ||| ";
    }
    return history;
}

void DatabaseLogRegister::SendError(const LogStruct& newLog) {
    if (IsActiveAndEnabled())
        StartRoutine(ErrorSender(newLog, false));
}

Routine DatabaseLogRegister::ErrorSender(LogStruct entry, bool pauseAfter) {
    // Raised before the rest of the routine can log anything, so such a message cannot start a
    // second report.
    if (pauseAfter)
        uploadingLog = true;
    const std::string history = History();
    std::string streamName;
    if (std::optional<StreamFigures> stream = StreamFigures::Current())
        streamName = stream->channel.empty() ? stream->streamId : stream->channel;
    const std::string platform = ProjectConfig::GetSpecificDevicePlatform();
    Log::Info("El devicepost es >" + URLs::devicePost() + " y mandamos >" + platform);
    ReportForm form;
    form.Add(&URLs::streamNamePost, streamName)
        .Add(&URLs::devicePost, platform)
        .Add(&URLs::deviceIdPost, ProjectConfig::GetSpecificDeviceId())
        .Add(&URLs::gameVersionPost, DeviceInfo::Current().AppVersion())
        .Add(&URLs::errorTypePost, entry.type)
        .Add(&URLs::errorMessagePost, LocalNames::Scrub(entry.message))
        .Add(&URLs::errorStackTracePost, LocalNames::Scrub(entry.stackTrace))
        .Add(&URLs::logHistoryPost, LocalNames::Scrub(history));
    // Without a request only the wait is skipped; the pause below still runs and lowers the flag.
    if (auto request = OnlineServices::Post(URLs::urlSetLogError(), form.fields()))
        co_await request->Wait();
    if (!pauseAfter)
        co_return;
    co_await Seconds(secondsBetweenLogs);
    uploadingLog = false;
}

}  // namespace halvory
