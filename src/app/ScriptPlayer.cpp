/*
 * Turns parsed script steps into queued input, frame by frame. PushFrameInput first sends a
 * release still owed from the frame before, then runs down a wait, then takes steps from the
 * cursor. Finished waits and skipped lines lead on to the next step in the same call, while a step
 * that sends input ends it. A screenshot step only records its file; AfterRender takes the
 * picture, and until then the cursor stands still. A wait that runs out of time goes through Fail,
 * after which no step is taken.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Within half a canvas unit: the same place, give or take rounding.
bool Near(const RectF& a, const RectF& b) {
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f && std::abs(a.w - b.w) < 0.5f &&
           std::abs(a.h - b.h) < 0.5f;
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, Hooks hooks)
    : script_(std::move(script)), hooks_(std::move(hooks)) {
    const auto& steps = script_.steps();
    // With no waitlog step there is no handler and logged_ stays null, which is why the WaitLog
    // case tests the pointer before it reads a flag.
    if (std::none_of(steps.begin(), steps.end(),
                     [](const ScriptStep& s) { return s.op == ScriptStep::Op::WaitLog; }))
        return;
    // Heard from the start: a line logged before its step is reached still counts.
    logged_ = std::make_shared<std::vector<bool>>(steps.size(), false);
    // The handler works on the shared flags and its own copy of the steps, never on the player. A
    // flag belongs to a step's index and stays set, so one line can satisfy several waitlog steps.
    onLog_ = Subscription(Log::OnMessage(), [logged = logged_, steps, own = script_.name() + ":"](
                                                LogType, const std::string& message, const std::string&) {
        if (message.starts_with(own))  // the player's own lines quote what it waits for
            return;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].op == ScriptStep::Op::WaitLog && !(*logged)[i] &&
                message.find(steps[i].text) != std::string::npos)
                (*logged)[i] = true;
        }
    });
}

bool ScriptPlayer::Finished() const {
    // A cursor past the end is not enough: a closing `wait 10`, click or screenshot still owes
    // frames, a release or a picture after its step is passed.
    return failed_ ||
           (cursor_ >= script_.steps().size() && waitFrames_ == 0 && waitUntil_ < 0 && !shot_ && !release_);
}

std::string ScriptPlayer::Where(const ScriptStep& step) const {
    return script_.name() + ":" + std::to_string(step.line) + ": ";
}

bool ScriptPlayer::Point(const ScriptStep& step, Vec2* at) {
    std::optional<Vec2> p = hooks_.locate ? hooks_.locate(step.text) : std::nullopt;
    if (!p) {
        Log::Warning(Where(step) + "no node \"" + step.text + "\" on screen; line skipped");
        return false;
    }
    *at = *p;
    return true;
}

void ScriptPlayer::PushFrameInput() {
    using Op = ScriptStep::Op;
    const auto& steps = script_.steps();
    // The release has a frame to itself, so `key A` twice gives down, up, down, up over four
    // frames.
    if (release_) {
        Input::Push(*release_);
        release_.reset();
        return;
    }
    if (failed_)
        return;
    while (true) {
        // `wait 10` sets the count and comes round to here in the same call, so that frame is the
        // first of the ten and the next step runs in the eleventh. `wait 0` costs no frame.
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        // Zero is a possible time, so a negative value marks "no wait". Without a clock hook the
        // wait is over at once.
        if (waitUntil_ >= 0) {
            if (hooks_.now && hooks_.now() < waitUntil_)
                return;
            waitUntil_ = -1;
        }
        if (cursor_ >= steps.size() || shot_)
            return;
        const ScriptStep& step = steps[cursor_];
        switch (step.op) {
            case Op::WaitFrames:
                waitFrames_ = step.frames;
                ++cursor_;
                continue;
            case Op::WaitSeconds:
                waitUntil_ = (hooks_.now ? hooks_.now() : 0.0) + step.seconds;
                ++cursor_;
                continue;
            case Op::WaitFor:
            case Op::WaitGone: {
                const double now = hooks_.now ? hooks_.now() : 0.0;
                // The time limit counts from the first frame that reaches this step, not from the
                // start of the script.
                if (waitForSince_ < 0)
                    waitForSince_ = now;
                char seconds[32];
                // Shown, where it was a frame ago and no longer animated: an opening window's
                // scale or a sliding row has come to rest, so a click that follows lands on the
                // node. Place alone is fooled at an overshoot's turn or by a very short frame.
                const std::optional<RectF> place = hooks_.shown ? hooks_.shown(step.text) : std::nullopt;
                // One sighting is never enough, as lastPlace_ is empty on the first. A node at x
                // 100 and then 112 is still moving; 112 and then 112.3 is at rest. A frame in
                // which the node is not shown empties lastPlace_, so two more sightings are
                // needed.
                const bool still = place && lastPlace_ && Near(*place, *lastPlace_) &&
                                   !(hooks_.animating && hooks_.animating(step.text));
                lastPlace_ = place;
                const bool gone = step.op == Op::WaitGone;
                // waitgone needs a single frame without a place, and so also passes when the node
                // was never shown.
                if (gone ? !place : still) {
                    // How long each screen took: what a slow or failing replay is read by.
                    std::snprintf(seconds, sizeof seconds, "%.2f", now - waitForSince_);
                    Log::Info(Where(step) + "\"" + step.text + "\" " + (gone ? "gone" : "shown") + " after " +
                              seconds + " s");
                    waitForSince_ = -1;
                    // The box must not carry over, or the next waitfor would compare its own node
                    // with this one's place.
                    lastPlace_.reset();
                    ++cursor_;
                    continue;
                }
                if (now - waitForSince_ < step.seconds)
                    return;
                std::snprintf(seconds, sizeof seconds, "%g", step.seconds);
                Log::Error(Where(step) + "the node \"" + step.text + "\" was " + (gone ? "still" : "not") +
                           " shown after " + seconds + " s; the script stops and the run fails");
                Fail();
                return;
            }
            case Op::WaitLog: {
                const double now = hooks_.now ? hooks_.now() : 0.0;
                if (waitForSince_ < 0)
                    waitForSince_ = now;
                char seconds[32];
                // A line heard before this step was reached passes on the first call, reported as
                // 0.00 s.
                if (logged_ && (*logged_)[cursor_]) {
                    std::snprintf(seconds, sizeof seconds, "%.2f", now - waitForSince_);
                    Log::Info(Where(step) + "\"" + step.text + "\" logged after " + seconds + " s");
                    waitForSince_ = -1;
                    ++cursor_;
                    continue;
                }
                if (now - waitForSince_ < step.seconds)
                    return;
                std::snprintf(seconds, sizeof seconds, "%g", step.seconds);
                Log::Error(Where(step) + "no log line held \"" + step.text + "\" after " + seconds +
                           " s; the script stops and the run fails");
                Fail();
                return;
            }
            case Op::Key:
                Input::Push(KeyEvent{step.key, true, false});
                // Kept for the top of the next call. A keydown step leaves no release, so its key
                // stays down until the script sends keyup.
                release_ = KeyEvent{step.key, false, false};
                ++cursor_;
                return;
            case Op::KeyDown:
            case Op::KeyUp:
                Input::Push(KeyEvent{step.key, step.op == Op::KeyDown, false});
                ++cursor_;
                return;
            case Op::Type: {
                const std::u32string text = DecodeUtf8(step.text);
                // typed_ keeps the place between frames: HELLO takes five calls, and the fifth
                // also moves the cursor on. A character without a key sends its text alone, and an
                // empty text still uses up one frame.
                if (typed_ < text.size()) {
                    const char32_t c = text[typed_++];
                    const Key key = KeyForCharacter(c);
                    if (key != Key::Unknown)
                        Input::Push(KeyEvent{key, true, false});
                    Input::Push(TextEvent{EncodeUtf8(c)});
                    if (key != Key::Unknown)
                        Input::Push(KeyEvent{key, false, false});
                }
                if (typed_ >= text.size()) {
                    typed_ = 0;
                    ++cursor_;
                }
                return;
            }
            case Op::Click:
            case Op::Hover:
            case Op::Scroll: {
                Vec2 at;
                if (!Point(step, &at)) {
                    // A line whose node is not found costs no frame: the next step runs in this
                    // same call.
                    ++cursor_;
                    continue;
                }
                Input::Push(PointerMoveEvent{at});
                if (step.op == Op::Click) {
                    Input::Push(PointerButtonEvent{at, 0, true});
                    // The point is stored with the release, so the button comes up where it went
                    // down even if the node has moved by then.
                    release_ = PointerButtonEvent{at, 0, false};
                } else if (step.op == Op::Scroll) {
                    Input::Push(WheelEvent{{0, step.amount}});
                }
                ++cursor_;
                return;
            }
            case Op::Screenshot:
                shot_ = step.text;
                ++cursor_;
                return;
            case Op::Quit:
                // Moved on before the hook is called, so a further frame does not ask to quit
                // again.
                ++cursor_;
                if (hooks_.quit)
                    hooks_.quit();
                return;
        }
    }
}

void ScriptPlayer::Fail() {
    // The cursor stays on the failed step; this flag alone makes Finished true and stops later
    // calls.
    failed_ = true;
    waitForSince_ = -1;
    lastPlace_.reset();
    if (hooks_.quit)
        hooks_.quit();
}

void ScriptPlayer::AfterRender() {
    if (!shot_)
        return;
    const std::filesystem::path file = *shot_;
    // Cleared before the attempt, so a picture that fails is logged once and the script goes on;
    // it does not count as a failed run.
    shot_.reset();
    if (!hooks_.screenshot || !hooks_.screenshot(file)) {
        Log::Error(script_.name() + ": the screenshot " + file.string() + " could not be written");
    }
}

}  // namespace halvory
