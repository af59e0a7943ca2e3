#include "app/ScriptPlayer.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/text/Utf8.h"

namespace halvory {

ScriptPlayer::ScriptPlayer(Script script, Hooks hooks)
    : script_(std::move(script)), hooks_(std::move(hooks)) {}

bool ScriptPlayer::Finished() const {
    return cursor_ >= script_.steps().size() && waitFrames_ == 0 && waitUntil_ < 0 && !shot_ && !release_;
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
    if (release_) {
        Input::Push(*release_);
        release_.reset();
        return;
    }
    while (true) {
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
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
            case Op::Key:
                Input::Push(KeyEvent{step.key, true, false});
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
                    ++cursor_;
                    continue;
                }
                Input::Push(PointerMoveEvent{at});
                if (step.op == Op::Click) {
                    Input::Push(PointerButtonEvent{at, 0, true});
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
                ++cursor_;
                if (hooks_.quit)
                    hooks_.quit();
                return;
        }
    }
}

void ScriptPlayer::AfterRender() {
    if (!shot_)
        return;
    const std::filesystem::path file = *shot_;
    shot_.reset();
    if (!hooks_.screenshot || !hooks_.screenshot(file)) {
        Log::Error(script_.name() + ": the screenshot " + file.string() + " could not be written");
    }
}

}  // namespace halvory
