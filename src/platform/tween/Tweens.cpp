/*
 * Keeps tweens in a process-wide registry and steps them. Add puts a new tween in `pending`;
 * Update moves the pending ones to `active`, then for each runs down the delay, reads the start
 * value through `begin`, turns elapsed time into eased progress and hands that to `apply`. A tween
 * that ends is marked `done`, and Compact erases marked entries once no Update is running.
 * Callbacks can therefore make or kill tweens in the middle of a step.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/tween/TweenAnchor.h"

namespace halvory {
namespace {

struct Registry {
    std::vector<std::shared_ptr<TweenState>> active;
    std::vector<std::shared_ptr<TweenState>> pending;  // made since the last step
    std::uint64_t lastId = 0;
    // Depth of running Update calls; a count and not a flag, since a callback may call Update
    // again.
    int updating = 0;
};

// Built on first use, so it exists whichever code asks for it first.
Registry& R() {
    static Registry registry;
    return registry;
}

void Compact() {
    Registry& r = R();
    // Update walks `active` by index, and erasing would shift entries under it. Its own Compact at
    // the end picks up what was skipped here.
    if (r.updating > 0)
        return;
    auto gone = [](const std::shared_ptr<TweenState>& s) { return s->done; };
    std::erase_if(r.active, gone);
    std::erase_if(r.pending, gone);
}

// A throwing callback is logged; the other tweens go on.
void Call(const std::function<void()>& fn, const char* what) {
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e, what);
    }
}

void Apply(TweenState& s, float progress) {
    if (!s.apply)
        return;
    try {
        s.apply(progress);
    } catch (const std::exception& e) {
        Log::Exception(e, "tween");
        // A failed write ends the tween, so it does not throw again each frame; Update then skips
        // onUpdate and onComplete.
        s.done = true;
    }
}

void Begin(TweenState& s) {
    if (s.started)
        return;
    // Set before the call, so `begin` runs at most once even if the getter completes this tween
    // from inside.
    s.started = true;
    Call(s.begin, "tween start");
}

// Where the last pass ends. Yoyo with 2 loops runs out and back and ends at 0; with 3 it ends at
// 1. An endless tween completed by hand goes to 1.
float FinalProgress(const TweenState& s) {
    return s.loops > 0 && s.loopType == LoopType::Yoyo && s.loops % 2 == 0 ? 0.0f : 1.0f;
}

// Eased progress at `elapsed`; sets `finished` when the last pass is over.
float Progress(const TweenState& s, double elapsed, bool* finished) {
    *finished = false;
    // Without a duration there is nothing to divide by: the tween finishes on its first step, even
    // one set to loop for ever.
    if (s.duration <= 0.0f) {
        *finished = true;
        return FinalProgress(s);
    }
    const double passes = elapsed / s.duration;
    if (s.loops > 0 && passes >= s.loops) {
        *finished = true;
        return FinalProgress(s);
    }
    // With a duration of 2, elapsed 3.5 is 1.75 passes: whole is 1 and local 0.75. Yoyo mirrors
    // odd passes, giving 0.25. The mirroring comes before the easing, so the way back retraces the
    // same curve.
    const double whole = std::floor(passes);
    float local = static_cast<float>(passes - whole);
    if (s.loopType == LoopType::Yoyo && static_cast<long long>(whole) % 2 == 1)
        local = 1.0f - local;
    return EaseValue(s.ease, local);
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    // a * (1 - t) + b * t lands exactly on a at 0 and on b at 1.
    const float u = 1.0f - t;
    return {a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t};
}

// Finished tweens may linger in the lists during an Update, so `done` has to be checked as well.
bool Matches(const TweenState& s, Node* target) {
    return !s.done && s.target == target;
}

}  // namespace

Tween Tweens::Add(Node* target, float duration, Ease ease, std::function<void()> begin,
                  std::function<void(float)> apply) {
    // A node already being destroyed gets no tween, and the caller an empty handle.
    if (target && target->IsDestroyed())
        return {};
    // One anchor per node is enough, since ForgetTarget goes through all tweens of the node.
    if (target && !target->GetComponent<TweenAnchor>())
        target->AddComponent<TweenAnchor>();
    auto state = std::make_shared<TweenState>();
    state->id = ++R().lastId;
    state->target = target;
    // Negative, infinite and NaN durations become 0, so the tween ends on its first step after the
    // delay.
    state->duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    state->ease = ease;
    state->begin = std::move(begin);
    state->apply = std::move(apply);
    R().pending.push_back(state);
    return Tween(state);
}

Tween Tweens::Scale(Node* target, Vec3 to, float duration) {
    if (!target)
        return {};
    // The lambdas hold the raw node pointer. Passing the node as owner as well is what ends the
    // tween before that pointer dangles.
    return To([target] { return target->rect().localScale; },
              [target](Vec3 v) { target->rect().localScale = v; }, to, duration, target);
}

Tween Tweens::Rotate(Node* target, Vec3 to, float duration) {
    if (!target)
        return {};
    return To([target] { return target->rect().localEulerAngles; },
              [target](Vec3 v) { target->rect().localEulerAngles = v; }, to, duration, target);
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                 Node* owner) {
    if (!getter || !setter)
        return {};
    // Shared by both closures: `begin` stores the start value here and `apply` reads it on each
    // step.
    auto from = std::make_shared<float>(0.0f);
    return Add(
        owner, duration, Ease::OutQuad, [from, getter = std::move(getter)] { *from = getter(); },
        [from, to, setter = std::move(setter)](float t) { setter(*from * (1.0f - t) + to * t); });
}

Tween Tweens::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration,
                 Node* owner) {
    if (!getter || !setter)
        return {};
    auto from = std::make_shared<Vec3>();
    return Add(
        owner, duration, Ease::OutQuad, [from, getter = std::move(getter)] { *from = getter(); },
        [from, to, setter = std::move(setter)](float t) { setter(Lerp(*from, to, t)); });
}

// Splits the progress into swings, finds the one t falls in and eases from the previous peak to
// its own. Duration 0.5 with vibrato 10 gives 5 swings, with peaks 1, -0.8, 0.6, -0.4 and 0 at
// elasticity 1. Elasticity scales only the negative peaks.
float Tweens::PunchOffset(float t, float duration, int vibrato, float elasticity) {
    // Exactly 0 at both ends, so a punch finishes on its start value; the negated test also
    // catches NaN.
    if (!(t > 0.0f) || t >= 1.0f)
        return 0.0f;
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // Swings over the whole duration; at least one out and one back.
    const int swings = std::max(2, static_cast<int>(std::floor(std::max(vibrato, 0) * duration + 1e-4f)));
    // The value swing i ends on. Index -1 is the rest position before the kick, and the last swing
    // returns to rest.
    auto peak = [&](int i) -> float {
        if (i < 0 || i == swings - 1)
            return 0.0f;
        const float strength = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
        if (i == 0)
            return 1.0f;
        return i % 2 == 1 ? -strength * elasticity : strength;
    };
    // Swing i lasts in proportion to i + 1: quick kick, slower settling.
    const float total = swings * (swings + 1) / 2.0f;
    float start = 0.0f;
    for (int i = 0; i < swings; ++i) {
        const float length = (i + 1) / total;
        // With 5 swings, t = 0.1 lies in swing 1, which runs from 1/15 to 3/15, at local 0.25.
        // Rounding can leave the summed lengths slightly under 1, so the last swing takes whatever
        // remains.
        if (t < start + length || i == swings - 1) {
            const float local = std::clamp((t - start) / length, 0.0f, 1.0f);
            // The kick leaves at full speed; later swings turn round at both ends, so they ease in
            // and out.
            const float shaped = EaseValue(i == 0 ? Ease::OutQuad : Ease::InOutSine, local);
            const float a = peak(i - 1), b = peak(i);
            return a + (b - a) * shaped;
        }
        start += length;
    }
    return 0.0f;
}

Tween Tweens::Punch(Node* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch,
                    float duration, int vibrato, float elasticity) {
    auto from = std::make_shared<Vec3>();
    return Add(
        target, duration, Ease::Linear, [from, getter = std::move(getter)] { *from = getter(); },
        [from, punch, duration, vibrato, elasticity, setter = std::move(setter)](float t) {
            // Offsets are added to the stored start value, not to the current one, so they do not
            // pile up from step to step.
            setter(*from + punch * PunchOffset(t, duration, vibrato, elasticity));
        });
}

Tween Tweens::PunchScale(Node* target, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!target)
        return {};
    return Punch(
        target, [target] { return target->rect().localScale; },
        [target](Vec3 v) { target->rect().localScale = v; }, punch, duration, vibrato, elasticity);
}

Tween Tweens::PunchRotation(Node* target, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!target)
        return {};
    return Punch(
        target, [target] { return target->rect().localEulerAngles; },
        [target](Vec3 v) { target->rect().localEulerAngles = v; }, punch, duration, vibrato, elasticity);
}

// The caller must hold a shared pointer to the state, because Compact may release the registry's
// own while `s` is still in use.
void Tweens::Finish(TweenState& s, bool complete) {
    if (s.done)
        return;
    if (!complete || (s.target && s.target->IsDestroyed())) {
        s.done = true;
        Compact();
        return;
    }
    // A tween still waiting out its delay has not read its start value yet, and `apply` needs it
    // even to write the end.
    Begin(s);
    if (!s.done)
        Apply(s, FinalProgress(s));
    // Marked done before the callback runs, so killing the tween again from inside it returns at
    // once. The function is moved to a local, which frees its captures afterwards; the reset is
    // explicit because a moved-from std::function has no specified content.
    s.done = true;
    auto fn = std::move(s.onComplete);
    s.onComplete = nullptr;
    Call(fn, "tween completion");
    Compact();
}

int Tweens::Kill(Node* target, bool complete) {
    if (!target)
        return 0;
    // Collected first, because completion callbacks may add tweens and Compact may erase entries
    // while the lists would still be walked. The copies also keep each state alive through Finish.
    std::vector<std::shared_ptr<TweenState>> hits;
    for (auto* list : {&R().active, &R().pending}) {
        for (const auto& s : *list) {
            if (Matches(*s, target))
                hits.push_back(s);
        }
    }
    for (const auto& s : hits)
        Finish(*s, complete);
    return static_cast<int>(hits.size());
}

int Tweens::KillAll(bool complete) {
    std::vector<std::shared_ptr<TweenState>> hits;
    for (auto* list : {&R().active, &R().pending}) {
        for (const auto& s : *list) {
            if (!s->done)
                hits.push_back(s);
        }
    }
    for (const auto& s : hits)
        Finish(*s, complete);
    return static_cast<int>(hits.size());
}

// Tweens waiting for their first step or for their delay count too.
bool Tweens::IsTweening(Node* target) {
    if (!target || target->IsDestroyed())
        return false;
    for (auto* list : {&R().active, &R().pending}) {
        for (const auto& s : *list) {
            if (Matches(*s, target))
                return true;
        }
    }
    return false;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (auto* list : {&R().active, &R().pending}) {
        for (const auto& s : *list)
            n += !s->done;
    }
    return n;
}

// Bypasses Finish so that no callback runs while the node is being torn down. The pointer is
// cleared too, as a marked state can stay in the lists until the running Update ends.
void Tweens::ForgetTarget(Node* target) {
    if (!target)
        return;
    for (auto* list : {&R().active, &R().pending}) {
        for (const auto& s : *list) {
            if (s->target == target) {
                s->target = nullptr;
                s->done = true;
            }
        }
    }
    Compact();
}

void Tweens::Update() {
    Update(Time::deltaTime, Time::unscaledDeltaTime);
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    Registry& r = R();
    ++r.updating;
    for (auto& s : r.pending)
        r.active.push_back(std::move(s));
    r.pending.clear();
    // Tweens made by callbacks below wait in `pending` for the next step.
    const std::size_t count = r.active.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, not a reference: an Update called from a callback can grow `active` and move its
        // elements.
        std::shared_ptr<TweenState> s = r.active[i];
        if (s->done)
            continue;
        if (s->target && s->target->IsDestroyed()) {
            s->done = true;
            continue;
        }
        float step = s->unscaled ? unscaledDeltaTime : deltaTime;
        // A negative or NaN frame time counts as no time, so elapsed never runs backwards.
        if (!(step > 0.0f))
            step = 0.0f;
        if (s->delayLeft > 0.0f) {
            s->delayLeft -= step;
            if (s->delayLeft > 0.0f)
                continue;
            // Time beyond the delay goes to the tween: a delay of 0.1 and a step of 0.25 leave
            // 0.15 for the first pass.
            step = -s->delayLeft;
            s->delayLeft = 0.0f;
        }
        Begin(*s);
        // The getter may have killed this tween.
        if (s->done)
            continue;
        s->elapsed += step;
        bool finished = false;
        const float progress = Progress(*s, s->elapsed, &finished);
        Apply(*s, progress);
        if (s->done)
            continue;
        Call(s->onUpdate, "tween update");
        // onUpdate may have killed or completed it, and then onComplete must not run from here as
        // well.
        if (finished && !s->done) {
            s->done = true;
            auto fn = std::move(s->onComplete);
            s->onComplete = nullptr;
            Call(fn, "tween completion");
        }
    }
    --r.updating;
    Compact();
}

}  // namespace halvory
