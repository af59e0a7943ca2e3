/*
 * Moves a keyboard focus among the buttons and fields of a canvas and marks it with a ring built
 * from four thin images. Update turns key presses into a step in reading order, a jump in a
 * direction or a press, working on a target list gathered afresh by walking the node tree.
 * LateUpdate gathers the list again while the ring shows, to follow the focused node or hide when
 * it is no longer a target. The focused node is remembered only as a pointer to compare with those
 * lists. A count shared by all instances tells other code whether a ring is showing.
 */
#include "platform/scene/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/LayoutCache.h"

namespace halvory {
namespace {

// Instances whose showing_ is true. It changes only together with that flag, so each instance adds
// at most one.
int showingCount = 0;

// Buttons whose centres are this close in height read as one row.
constexpr float kRowTolerance = 24.0f;

// Climbs from the hit node to the first enabled component of the kind chosen by the member
// pointer, giving up at a node without a cache. It does not ask whether the component is
// interactable, so an enabled but non-interactable button still hides one further up.
template <class T>
T* NearestAbove(Node* hit, T* LayoutCache::*member) {
    for (Node* n = hit; n; n = n->parent()) {
        const LayoutCache* cache = LayoutCache::Find(n);
        if (!cache)
            break;
        if (T* found = cache->*member; found && found->enabled())
            return found;
    }
    return nullptr;
}

bool Pointered() {
    for (const InputEvent& event : Input::FrameEvents()) {
        if (std::holds_alternative<PointerMoveEvent>(event) ||
            std::holds_alternative<PointerButtonEvent>(event))
            return true;
    }
    return false;
}

}  // namespace

bool KeyboardFocus::Showing() {
    return showingCount > 0;
}

void KeyboardFocus::Awake() {
    ring_ = node()->AddChild("FocusRing");
    RectTransform& rt = ring_->rect();
    // With anchors and pivots at zero, PlaceRing can use its box coordinates directly as
    // positions.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    for (Node*& edge : edges_) {
        edge = ring_->AddChild("Edge");
        edge->rect().anchorMin = edge->rect().anchorMax = {0, 0};
        edge->rect().pivot = {0, 0};
        auto* image = edge->AddComponent<Image>();
        // Read only here: a ringColor set later does not reach the edges, whereas ringWidth is
        // read at each placement.
        image->color = ringColor;
        // The ring lies over everything, so edges that caught the pointer would block what is
        // beneath them, for the mouse and for the raycasts in Collect.
        image->raycastTarget = false;
    }
    ring_->SetActive(false);
}

std::vector<KeyboardFocus::Target> KeyboardFocus::Targets() const {
    std::vector<Target> out;
    Canvas* canvas = node()->GetComponent<Canvas>();
    if (!canvas)
        return out;
    Collect(*node(), *canvas, out);
    return out;
}

// Adds the reachable targets of a subtree in tree order, parents before children. An inactive node
// ends the walk for its whole subtree, while a node without a cache is merely no target itself.
void KeyboardFocus::Collect(Node& n, Canvas& canvas, std::vector<Target>& out) const {
    if (!n.activeInHierarchy() || &n == ring_)
        return;
    if (const LayoutCache* cache = LayoutCache::Find(&n)) {
        Button* button = cache->button && cache->button->enabled() && cache->button->IsInteractable()
                             ? cache->button
                             : nullptr;
        InputField* field =
            cache->inputField && cache->inputField->enabled() && cache->inputField->IsInteractable()
                ? cache->inputField
                : nullptr;
        const RectF& b = cache->bounds;
        if ((button || field) && b.w > 1 && b.h > 1) {
            const Vec2 centre{b.x + b.w / 2, b.y + b.h / 2};
            const bool onCanvas =
                centre.x >= 0 && centre.y >= 0 && centre.x < canvas.size.x && centre.y < canvas.size.y;
            // One raycast per candidate decides reachability. The hit is often a child, such as a
            // button's label, so it counts when climbing from it arrives at this very button or
            // field.
            Node* hit = onCanvas ? canvas.Raycast(centre) : nullptr;
            if (hit && ((button && NearestAbove(hit, &LayoutCache::button) == button) ||
                        (field && NearestAbove(hit, &LayoutCache::inputField) == field)))
                out.push_back({&n, button, field, b});
        }
    }
    for (const auto& child : n.children())
        Collect(*child, canvas, out);
}

const KeyboardFocus::Target* KeyboardFocus::Find(const std::vector<Target>& targets, const Node* n) const {
    for (const Target& t : targets) {
        if (t.node == n)
            return &t;
    }
    return nullptr;
}

// The order of the tests matters: the pointer hides the ring before keys are looked at, a field
// being edited comes before navigation, and Enter is settled before the branch that would show a
// first focus.
void KeyboardFocus::Update() {
    if (showing_ && Pointered()) {
        Hide();
        return;
    }
    const bool tab = Input::GetKeyDown(Key::Tab);
    const bool enter = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter);
    Vec2 way{0, 0};
    if (Input::GetKeyDown(Key::Left))
        way = {-1, 0};
    else if (Input::GetKeyDown(Key::Right))
        way = {1, 0};
    else if (Input::GetKeyDown(Key::Up))
        way = {0, -1};
    else if (Input::GetKeyDown(Key::Down))
        way = {0, 1};
    // Arrows and Enter mean something else on screens of their own (levels, the answer) until
    // Tab has shown the focus.
    const bool arrow = showing_ && (way.x != 0 || way.y != 0);
    if (!tab && !arrow && !(enter && showing_))
        return;

    Canvas* canvas = node()->GetComponent<Canvas>();
    EventSystem* events = canvas ? &canvas->eventSystem() : nullptr;
    // A field being edited keeps its keys; Tab leaves it.
    if (events && events->selected()) {
        if (!tab)
            return;
        events->SetSelected(nullptr);
    }
    // Gathered after the early returns, since it walks the tree and raycasts for each candidate;
    // frames without a relevant key skip that cost here.
    const std::vector<Target> targets = Targets();
    if (targets.empty())
        return;
    const Target* current = showing_ ? Find(targets, focused_) : nullptr;
    // Enter never moves the focus: without a current target it does nothing.
    if (enter) {
        if (current)
            Press(*current);
        return;
    }
    if (!current) {
        // The first Tab only shows where the focus is: the first in reading order.
        Step(targets, 0);
        return;
    }
    if (tab) {
        const bool back = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
        Step(targets, back ? -1 : 1);
    } else {
        Go(targets, way);
    }
}

// Direction 0 picks the first target, 1 the next and -1 the previous. The list must not be empty,
// which Update has checked.
void KeyboardFocus::Step(const std::vector<Target>& targets, int direction) {
    std::vector<const Target*> order;
    for (const Target& t : targets)
        order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Target* a, const Target* b) {
        const Vec2 ca = a->Centre(), cb = b->Centre();
        if (std::abs(ca.y - cb.y) > kRowTolerance)
            return ca.y < cb.y;
        return ca.x < cb.x;
    });
    std::size_t at = 0;
    if (direction != 0) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i]->node == focused_) {
                const int n = static_cast<int>(order.size());
                // Adding n keeps the remainder from going negative: with 5 targets, stepping back
                // from 0 gives (0 - 1 + 5) % 5 = 4, and forward from 4 gives 0.
                at = static_cast<std::size_t>((static_cast<int>(i) + direction + n) % n);
            }
        }
    }
    Focus(*order[at]);
}

// Takes the lowest-scoring target ahead of the current one. There is no wrap-around: with nothing
// that way the focus stays.
void KeyboardFocus::Go(const std::vector<Target>& targets, Vec2 way) {
    const Target* current = Find(targets, focused_);
    if (!current)
        return;
    const Vec2 from = current->Centre();
    const Target* best = nullptr;
    float bestScore = 0;
    for (const Target& t : targets) {
        if (&t == current)
            continue;
        const Vec2 c = t.Centre();
        // Since way is a unit step along one axis, these are the distance ahead and the distance
        // to the side. Going right from (100, 100), a target at (300, 100) scores 200, while one
        // at (180, 160) scores 80 + 2.5 * 60 = 230 and loses though it is nearer.
        const float along = (c.x - from.x) * way.x + (c.y - from.y) * way.y;
        const float across = std::abs((c.x - from.x) * way.y - (c.y - from.y) * way.x);
        if (along <= 1.0f)
            continue;
        // Straight ahead beats nearer but off to the side.
        const float score = along + 2.5f * across;
        if (!best || score < bestScore) {
            best = &t;
            bestScore = score;
        }
    }
    if (best)
        Focus(*best);
}

// Counts only the change from hidden to showing, and logs only when the node differs from the last
// focused one, which is kept while hidden.
void KeyboardFocus::Focus(const Target& target) {
    if (!showing_)
        ++showingCount;
    showing_ = true;
    if (focused_ != target.node)
        Log::Info("focus: " + target.node->Path());
    focused_ = target.node;
    PlaceRing(target.bounds);
}

void KeyboardFocus::Press(const Target& target) {
    if (target.button) {
        target.button->onPress.Invoke();
        // Asked again because an onPress handler may have made the button non-interactable, in
        // which case no click follows.
        if (target.button->IsInteractable())
            target.button->onClick.Invoke();
    } else if (target.field) {
        if (Canvas* canvas = node()->GetComponent<Canvas>())
            canvas->eventSystem().SetSelected(target.field);
    }
}

// May be called repeatedly: the count drops only if the ring was showing, so OnDisable followed by
// OnDestroy does not take it off twice. ring_ is null until Awake has run.
void KeyboardFocus::Hide() {
    if (showing_)
        --showingCount;
    showing_ = false;
    if (ring_)
        ring_->SetActive(false);
}

void KeyboardFocus::LateUpdate() {
    if (!showing_)
        return;
    // The focused button may have moved or grown (the ring follows) or gone with its screen:
    // then the next Tab starts again from the first of what is there, once it has settled.
    const std::vector<Target> targets = Targets();
    if (const Target* current = Find(targets, focused_)) {
        PlaceRing(current->bounds);
    } else {
        Hide();
    }
}

void KeyboardFocus::PlaceRing(const RectF& b) {
    const float w = ringWidth, gap = 4.0f;
    // The box grown by the gap and the ring's width on each side. For a target at (100, 200) sized
    // 80 by 40 and a width of 6, the outer box is at (90, 190) sized 100 by 60.
    const RectF outer{b.x - gap - w, b.y - gap - w, b.w + 2 * (gap + w), b.h + 2 * (gap + w)};
    ring_->rect().anchoredPosition = {outer.x, outer.y};
    ring_->rect().sizeDelta = {outer.w, outer.h};
    // Top, bottom, left and right, relative to the ring's own corner and overlapping at the
    // corners. In the same example the right edge starts at 94 and is 6 by 60.
    const RectF edges[4] = {
        {0, 0, outer.w, w}, {0, outer.h - w, outer.w, w}, {0, 0, w, outer.h}, {outer.w - w, 0, w, outer.h}};
    for (int i = 0; i < 4; ++i) {
        RectTransform& rt = edges_[i]->rect();
        rt.anchoredPosition = {edges[i].x, edges[i].y};
        rt.sizeDelta = {edges[i].w, edges[i].h};
    }
    if (!ring_->activeSelf())
        ring_->SetActive(true);
    // Over everything, pop-ups opened after it included.
    if (ring_->GetSiblingIndex() != static_cast<int>(node()->childCount()) - 1)
        ring_->SetAsLastSibling();
}

void KeyboardFocus::OnDisable() {
    Hide();
}

void KeyboardFocus::OnDestroy() {
    // The ring goes with the node; only the count is ours to settle.
    if (showing_)
        --showingCount;
    showing_ = false;
}

}  // namespace halvory
