/*
 * Publishes the state of the stream play as JSON to web pages through a local server, and logs
 * frame and memory figures while a stream runs. The managers' events only mark the state as
 * changed; Update later builds it from the live objects and broadcasts it if it differs from the
 * last one. Update also attaches to sources as they appear and puts the health line on the game
 * panel. Those parts and the statistics work without a server too.
 */
#include "overlay/StreamOverlay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "connectors/StreamConnector.h"
#include "connectors/StreamManager.h"
#include "content/Settings.h"
#include "overlay/StreamHealthLine.h"
#include "overlay/StreamRemoteControl.h"
#include "platform/device/Paths.h"
#include "platform/device/ProcessMemory.h"
#include "platform/log/Log.h"
#include "platform/net/OverlayServer.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamHintBar.h"
#include "stream/play/StreamMerge.h"
#include "stream/play/ViewerInfo.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/GameScreenLayout.h"

namespace halvory {

using Json = nlohmann::json;

namespace {

// The cap on each board and on the winners, which bounds the size of a pushed state.
constexpr std::size_t kRowsShown = 10;

// The page gets the name, its colour and its platform's mark apart, and builds the row itself.
Json Row(std::string_view name, StreamingPlatform platform, const std::string& color, long long score) {
    const StreamChatText::PlatformTag tag = StreamChatText::TagOf(platform);
    return {{"name", name},        {"color", color},        {"score", score}, {"platform", Name(platform)},
            {"mark", tag.letters}, {"markColor", tag.color}};
}

Json Row(const ViewerInfo& viewer, long long score) {
    return Row(viewer.username, viewer.platform, viewer.hexColor, score);
}

// A board or run entry by its viewer key.
Json KeyRow(const std::string& key, StreamingPlatform boardPlatform, long long score) {
    // A viewer found by key brings their own name, colour and platform. Otherwise name and
    // platform are read from the key itself, with the board's platform passed along for the
    // reading, and the colour is white.
    if (StreamMerge::instance) {
        if (const ViewerInfo* viewer = StreamMerge::instance->FindViewerByKey(key))
            return Row(*viewer, score);
    }
    const ViewerKey::Parts parts = ViewerKey::Read(key, boardPlatform);
    return Row(parts.name, parts.platform, "#FFFFFF", score);
}

// The boards, the winners and the hint bar as the stream play keeps them.
void AddPlay(Json& state) {
    // The lists start as empty arrays and are written to the state in any case, so the page finds
    // the same fields before the judge exists.
    Json level = Json::array(), session = Json::array(), global = Json::array(), winners = Json::array();
    if (const StreamGameManager* judge = StreamGameManager::instance) {
        // Level guessers have no points of their own here: each row carries a score of 1.
        for (const ViewerInfo* viewer : judge->GetCurrentLevelGuessersList()) {
            if (level.size() < kRowsShown)
                level.push_back(Row(*viewer, 1));
        }
        for (const ViewerInfo* viewer : judge->GetSessionScores()) {
            if (session.size() < kRowsShown)
                session.push_back(Row(*viewer, viewer->currentScore));
        }
        // Sorted in a copy, so the judge's scores keep their order. The stable sort leaves ties as
        // they came: 3, 7, 7 becomes 7, 7, 3 with the two sevens in their former order.
        std::vector<std::pair<std::string, int32_t>> all(judge->GetGlobalScores().begin(),
                                                         judge->GetGlobalScores().end());
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [name, score] : all) {
            if (global.size() == kRowsShown)
                break;
            global.push_back(KeyRow(name, judge->boardPlatform, score));
        }
        // The latest first.
        for (auto it = judge->playersWhoJustGuessed.rbegin();
             it != judge->playersWhoJustGuessed.rend() && winners.size() < kRowsShown; ++it)
            winners.push_back(KeyRow(*it, judge->boardPlatform, 1));
    }
    // Keys still need a platform to be read against when there is no judge; Twitch stands in then.
    const StreamingPlatform boardPlatform =
        StreamGameManager::instance ? StreamGameManager::instance->boardPlatform : StreamingPlatform::Twitch;
    Json bar = {{"active", false}, {"fill", 0.0}};
    // While the unattended mode is on, its run replaces the winners collected above; the three
    // boards stay as they are.
    if (const StreamAutoplayController* afk = StreamAutoplayController::instance; afk && afk->isOnAfkStream) {
        // In the unattended mode the winners of the run, the latest first.
        std::vector<RegisteredChatMessage> run = afk->players;
        std::stable_sort(run.begin(), run.end(),
                         [](const RegisteredChatMessage& a, const RegisteredChatMessage& b) {
                             return a.lastMessageTime > b.lastMessageTime;
                         });
        winners = Json::array();
        for (const RegisteredChatMessage& winner : run) {
            if (winners.size() == kRowsShown)
                break;
            winners.push_back(KeyRow(winner.username, boardPlatform, winner.score));
        }
        bar["active"] = true;
        // A complete bar is sent as full whatever its progress value says. Otherwise progress is
        // held between 0 and 1, so 1.2 is sent as 1.0. Without a bar, the mode is active with a
        // fill of 0.
        if (const StreamHintBar* hints = afk->streamHintBar)
            bar["fill"] = hints->hintBarComplete
                              ? 1.0
                              : std::clamp(static_cast<double>(hints->currentHintProgress), 0.0, 1.0);
    }
    state["levelBoard"] = level;
    state["sessionBoard"] = session;
    state["globalBoard"] = global;
    state["winners"] = winners;
    state["hintBar"] = bar;
}

}  // namespace

// Constructor and destructor are defined here, where OverlayServer is a complete type, as
// destroying the `server_` pointer requires.
StreamOverlay::StreamOverlay() = default;
StreamOverlay::~StreamOverlay() = default;

void StreamOverlay::Awake() {
    PublishInstance(instance, this);
    const int port = Settings::Active().GetInt("overlay_port");
    // Zero or a negative port means no server. The instance is already published, and Update still
    // runs the statistics and the health line.
    if (port <= 0)
        return;
    server_ = std::make_unique<OverlayServer>();
    const std::string token = Settings::Active().GetString("overlay_control_token");
    // Set before Start, so the handler is in place when the first control call arrives.
    server_->SetControlHandler(RunRemoteControl);
    std::string error;
    if (!server_->Start({.root = Paths::AssetsDir() / "overlay",
                         .port = static_cast<std::uint16_t>(port),
                         .controlToken = token},
                        &error)) {
        Log::Error("the overlay cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error +
                   " (choose another overlay_port)");
        // Dropping the server makes a failed start look like a disabled one: port() returns 0 and
        // Update stops before polling.
        server_.reset();
        return;
    }
    Log::Info("overlay for streaming software at http://127.0.0.1:" + std::to_string(server_->Port()) +
              "/ (add ?view=level, session, global, winners, hintbar or connection)");
    if (!token.empty())
        Log::Info("control calls at http://127.0.0.1:" + std::to_string(server_->Port()) +
                  "/control/ with the token of overlay_control_token");
}

void StreamOverlay::Start() {
    // Takes the sources that exist by now; Update calls it again each frame for those built later.
    Subscribe();
}

void StreamOverlay::OnDestroy() {
    // A run still going would otherwise end without its last figures, since the periodic line is
    // not due yet.
    if (streaming_)
        Log::Info(RunStatsLine());
    // The callbacks capture this object, so they are dropped while it is still whole.
    subscriptions_.clear();
    if (server_)
        server_->Stop();
    RetractInstance(instance, this);
}

int StreamOverlay::port() const {
    return server_ ? server_->Port() : 0;
}

// Each source pointer stays null until its source has been found and then blocks a second
// subscription, so calling this every frame is cheap and adds no duplicates.
void StreamOverlay::Subscribe() {
    // Each source is taken when it first exists: the screens (and the unattended mode's
    // controller with them) are built after the managers.
    auto mark = [this] { changed_ = true; };
    if (!hub_ && StreamManager::instance) {
        hub_ = StreamManager::instance;
        subscriptions_.emplace_back(
            hub_->callbackOnConnected,
            [this](StreamingPlatform platform, ConnectionState state, std::string text) {
                platform_ = platform;
                state_ = state;
                // The text is kept per platform as well, because BuildState may need the channel
                // of a platform that was not the last to report. This copy has to come before the
                // move below. The slot check keeps a platform value beyond the table from writing
                // outside it.
                if (const auto slot = static_cast<std::size_t>(platform); slot < reportTexts_.size())
                    reportTexts_[slot] = text;
                connectionText_ = std::move(text);
                changed_ = true;
            });
        // The message itself is not used; a chat line only marks the state as changed, as it can
        // alter the figures sent.
        subscriptions_.emplace_back(hub_->callbackOnMessage,
                                    [this](StreamingPlatform, std::string, std::string, std::string,
                                           std::string, ViewerRank, int32_t) { changed_ = true; });
    }
    if (!judge_ && StreamGameManager::instance) {
        judge_ = StreamGameManager::instance;
        subscriptions_.emplace_back(judge_->onBoardsChanged, mark);
    }
    if (!lang_ && LanguageManager::instance) {
        lang_ = LanguageManager::instance;
        subscriptions_.emplace_back(lang_->listenToLangChanges, mark);
    }
    if (!afk_ && StreamAutoplayController::instance) {
        afk_ = StreamAutoplayController::instance;
        subscriptions_.emplace_back(afk_->onWinnersChanged, mark);
        if (afk_->streamHintBar)
            subscriptions_.emplace_back(afk_->streamHintBar->onBarChanged, mark);
    }
}

// Measures the time between calls and the loop's own work time, then logs the extremes once per
// period. The longest frame includes any waiting between frames; the busiest one counts work only,
// so a high first and low second figure point to waiting rather than load.
void StreamOverlay::TrackFrame() {
    const auto now = std::chrono::steady_clock::now();
    // The very first call has no earlier frame to measure from. After a reset `frames_` is 0
    // again, but `lastFrame_` is set, so measuring goes on without a gap.
    if (frames_ > 0 || lastFrame_ != std::chrono::steady_clock::time_point{})
        longestFrame_ = std::max(longestFrame_, std::chrono::duration<double>(now - lastFrame_).count());
    lastFrame_ = now;
    if (const FrameLoop* loop = FrameLoop::Current())
        busiestFrame_ = std::max(busiestFrame_, loop->LastWorkSeconds());
    ++frames_;
    bool streaming = false;
    if (StreamManager::instance) {
        // Connecting and reconnecting count as streaming too, so a lost connection under retry
        // does not end the run.
        for (const StreamConnector* connector : StreamManager::instance->Connectors())
            streaming = streaming || connector->currentConnectionState != ConnectionState::Disconnected;
    }
    // A run starts with fresh figures, so a long loading frame before the stream does not show up
    // in them.
    if (streaming && !streaming_) {
        lastStats_ = Time::realtimeAsDouble;
        longestFrame_ = 0.0;
        busiestFrame_ = 0.0;
        frames_ = 0;
    }
    // Held on until the period ends, even if the stream stops sooner. A stream that ends halfway
    // through a period still gets its line when the period is over; only then does the flag take
    // the real state and the logging stop.
    streaming_ = streaming_ || streaming;
    if (streaming_ && Time::realtimeAsDouble - lastStats_ >= kRunStatsPeriod) {
        Log::Info(RunStatsLine());
        lastStats_ = Time::realtimeAsDouble;
        longestFrame_ = 0.0;
        busiestFrame_ = 0.0;
        frames_ = 0;
        streaming_ = streaming;
    }
}

// Adding 0.5 before the cut rounds to whole milliseconds: 0.0166 s gives 17.1 and prints 17.
// Memory is divided as integers, so it is rounded down to whole megabytes.
std::string StreamOverlay::RunStatsLine() const {
    std::string line = "stream run: " + std::to_string(frames_) + " frames, longest " +
                       std::to_string(static_cast<long long>(longestFrame_ * 1000.0 + 0.5)) +
                       " ms, resident " + std::to_string(ResidentMemoryBytes() / (1024 * 1024)) + " MB";
    char busiest[48];
    // One decimal is kept because work times can be a few milliseconds: 0.00423 s prints as 4.2.
    // The buffer size passed in makes an overlong figure cut off rather than overflow.
    std::snprintf(busiest, sizeof busiest, ", busiest %.1f ms", busiestFrame_ * 1000.0);
    line += busiest;
    if (StreamManager::instance) {
        for (const StreamConnector* connector : StreamManager::instance->Connectors()) {
            const ConnectorHealth health = connector->Health();
            // A disconnected connector is still listed if it received lines earlier; only those
            // that are idle and never got one are left out.
            if (health.linesReceived > 0 || health.state != ConnectionState::Disconnected)
                line += ", " + std::string(Name(health.platform)) + " " +
                        std::to_string(health.linesReceived) + " lines in all";
        }
    }
    return line;
}

void StreamOverlay::Update() {
    TrackFrame();
    Subscribe();
    // The search repeats each frame until a panel is found, then stops for good. It starts from
    // the topmost node because the paths are written from there, and the first path that matches
    // wins.
    if (!healthLine_) {
        // The game screen is built after the managers; the line joins it once it exists.
        Node* root = node();
        while (root->parent())
            root = root->parent();
        for (const char* path : {"Juego/Canvas/GamePanel", "Canvas/GamePanel"}) {
            if (Node* panel = root->Find(path)) {
                healthLine_ = StreamHealthLine::Create(panel);
                break;
            }
        }
    }
    if (!server_)
        return;
    // Polled every frame, before the check for a due state, so requests are served even when there
    // is nothing to push.
    server_->Poll();
    const double now = Time::realtimeAsDouble;
    // A change is sent after the short interval, and a burst of changes within it becomes one
    // push. Without any change the state is still rebuilt at the refresh interval, because values
    // such as the seconds since the last line move on without an event.
    const bool due = changed_ ? now - lastBuild_ >= kMinPushInterval : now - lastBuild_ >= kRefreshInterval;
    if (!due)
        return;
    // Cleared before building, so a change marked from here on leads to another build instead of
    // being lost.
    changed_ = false;
    lastBuild_ = now;
    std::string state = BuildState();
    if (state == lastPushed_)
        return;
    lastPushed_ = state;
    // The number tells the page (and tests) which state it shows; it is not part of the
    // comparison above.
    Json pushed = Json::parse(state);
    pushed["sequence"] = ++sequence_;
    server_->Broadcast(pushed.dump());
}

static void AddTexts(Json& state) {
    // The page's words, in the game's language, from the same tables as the game's.
    static constexpr const char* kIds[] = {
        "Overlay_Level",      "Overlay_Session",      "Overlay_Global",     "Overlay_Winners",
        "Overlay_NextLetter", "Overlay_NoWinner",     "Overlay_NoPoints",   "Overlay_BarFill",
        "Overlay_BarOff",     "Overlay_NotConnected", "Overlay_Connecting", "Overlay_Disconnected",
        "Overlay_Waiting",    "Overlay_Reconnecting"};
    static constexpr const char* kLangs[] = {"en", "es", "pt", "it", "fr"};
    LanguageManager* lang = LanguageManager::instance;
    // Until the language manager exists, the state has neither "lang" nor "texts".
    if (!lang)
        return;
    // Indexed by the language's enum value, so the order of `kLangs` must match the enum, and a
    // new language needs its code added to the table.
    state["lang"] = kLangs[static_cast<int>(lang->currentLanguage())];
    Json texts = Json::object();
    for (const char* id : kIds)
        texts[id] = lang->GetText(id);
    // Counted texts as their two forms: the page picks one by the count.
    texts["Overlay_Points#one"] = lang->GetCountedText("Overlay_Points", 1);
    // The count 2 stands for all counts that take the plural form. Zero differs by language, so
    // the flag below tells the page which form to use for it.
    texts["Overlay_Points#other"] = lang->GetCountedText("Overlay_Points", 2);
    texts["pluralZeroIsOne"] = LanguageManager::IsSingular(lang->currentLanguage(), 0);
    state["texts"] = texts;
}

// Reads the live objects without changing them and returns text that is compared as a whole with
// the last push. Anything that differs on every call, such as a counter or an exact time, would
// defeat that comparison, so times are given in whole seconds.
std::string StreamOverlay::BuildState() const {
    Json state = Json::object();
    // "connection": the current platform while one is connected, else the last report;
    // "connections": every connection listed, each with its own state.
    Json connection = {{"platform", std::string(Name(platform_))}, {"state", std::string(Name(state_))}};
    // The last report's text has two meanings: a reason after a disconnect, and otherwise the
    // channel.
    if (state_ == ConnectionState::Disconnected)
        connection["reason"] = connectionText_;
    else
        connection["channel"] = connectionText_;
    Json connections = Json::array();
    if (const StreamManager* hub = StreamManager::instance) {
        const double now = Time::realtimeAsDouble;
        for (const StreamManager::ConnectionView& view : hub->Connections()) {
            Json entry = {{"platform", std::string(Name(view.platform))},
                          {"state", std::string(Name(view.state))},
                          {"channel", view.channel},
                          {"address", view.address}};
            if (!view.reason.empty())
                entry["reason"] = view.reason;
            // Rounded up and never negative: 4.2 s left is sent as 5, and a retry already due as
            // 0.
            if (view.state == ConnectionState::Reconnecting)
                entry["retryInSeconds"] =
                    static_cast<long long>(std::max(0.0, std::ceil(view.nextRetryAt - now)));
            connections.push_back(std::move(entry));
        }
        const auto current = static_cast<std::size_t>(hub->currentStreamingPlatform);
        // Another platform's report must not hide the current connection. If Twitch is current and
        // connected while Kick was the last to report a disconnect, the page gets Twitch as
        // Connected with the channel from its own last report.
        if (hub->IsConnectedToAnyStream() && current < reportTexts_.size() &&
            hub->currentStreamingPlatform != platform_)
            connection = {{"platform", std::string(Name(hub->currentStreamingPlatform))},
                          {"state", std::string(Name(ConnectionState::Connected))},
                          {"channel", reportTexts_[current]}};
    }
    state["connection"] = connection;
    state["connections"] = connections;

    Json health = Json::array();
    if (StreamManager::instance) {
        const double now = Time::realtimeAsDouble;
        for (const StreamConnector* connector : StreamManager::instance->Connectors()) {
            const ConnectorHealth figures = connector->Health();
            if (figures.state == ConnectionState::Disconnected)
                continue;
            health.push_back(
                {{"platform", std::string(Name(figures.platform))},
                 {"state", std::string(Name(figures.state))},
                 {"secondsSinceLastLine",
                  figures.lastLineTime < 0 ? -1 : static_cast<long long>(now - figures.lastLineTime)},
                 {"linesPerMinute", figures.linesPerMinute},
                 {"reconnects", figures.reconnects},
                 {"linesDropped", figures.linesDropped}});
        }
    }
    state["health"] = health;
    AddTexts(state);
    AddPlay(state);
    // Invalid UTF-8 in a name is replaced, never thrown.
    return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace halvory
