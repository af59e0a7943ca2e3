/*
 * Turns the frame's pointer and wheel events into hover, press, click, drag and scroll on the
 * components of one canvas. Process feeds the events in order to Move, Down, Up and Wheel, which
 * raycast the canvas and climb from the hit node to the nearest enabled component. The roles are
 * held as raw pointers, so a component that goes away has to be dropped through Forget. Handlers
 * run in the middle of these methods and can change the same pointers, which is why some are read
 * again after a callback.
 */
#include "platform/scene/EventSystem.h"

#include <cmath>
#include <variant>

#include "platform/input/Input.h"
#include "platform/scene/Button.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/InputField.h"
#include "platform/scene/LayoutCache.h"
#include "platform/scene/ScrollRect.h"

namespace halvory {
namespace {

// The nearest component of a kind at or above the hit node, up to the canvas.
template <class T>
T* Nearest(Node* hit, T* LayoutCache::*member) {
    for (Node* n = hit; n; n = n->parent()) {
        const LayoutCache* cache = LayoutCache::Find(n);
        // A node without a cache ends the climb, even if nodes above it have one.
        if (!cache)
            break;
        T* found = cache->*member;
        // A disabled component does not block the search; the next one above may still answer.
        if (found && found->enabled())
            return found;
    }
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::Of(const Node* node) {
    Canvas* canvas = Canvas::Of(node);
    return canvas ? &canvas->eventSystem() : nullptr;
}

void EventSystem::Process() {
    for (const InputEvent& event : Input::FrameEvents()) {
        if (const auto* move = std::get_if<PointerMoveEvent>(&event)) {
            Move(move->position);
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            if (button->button != 0)
                continue;
            // Moving first brings the hover and a running drag up to this position before the
            // press or release is judged.
            Move(button->position);
            if (button->down) {
                Down(button->position);
            } else {
                Up(button->position);
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            Wheel(Input::mousePosition(), wheel->delta.y);
        }
    }
    // The tree may have moved under a still pointer.
    if (Input::PointerKnown()) {
        SetHovered(Nearest(canvas_.Raycast(Input::mousePosition()), &LayoutCache::button));
    }
}

void EventSystem::Reset() {
    // The buttons carry their own flags, which have to be cleared along with the pointers.
    if (hovered_)
        hovered_->hovered_ = false;
    if (pressed_)
        pressed_->pressed_ = false;
    hovered_ = pressed_ = nullptr;
    dragCandidate_ = dragging_ = nullptr;
    selected_ = nullptr;
    down_ = false;
}

void EventSystem::Forget(const Behaviour* c) {
    // One ScrollRect can be candidate and dragged at once, so each role is tested separately.
    if (hovered_ == c)
        hovered_ = nullptr;
    if (pressed_ == c)
        pressed_ = nullptr;
    if (dragCandidate_ == c)
        dragCandidate_ = nullptr;
    if (dragging_ == c)
        dragging_ = nullptr;
    if (selected_ == c)
        selected_ = nullptr;
}

void EventSystem::SetSelected(InputField* field) {
    if (selected_ == field)
        return;
    // The selection moves before the old field is told, so its DeactivateInputField no longer
    // finds itself selected and does not clear the new choice.
    InputField* old = selected_;
    selected_ = field;
    if (old)
        old->DeactivateInputField();
    // The old field's end-of-edit handler may have selected something else; that later choice
    // wins.
    if (field && selected_ == field)
        field->ActivateInputField();
}

void EventSystem::SetHovered(Button* button) {
    if (hovered_ == button)
        return;
    Button* old = hovered_;
    hovered_ = button;
    if (old) {
        old->hovered_ = false;
        // A button on a destroyed node loses its flag but raises no exit event.
        if (!old->node()->IsDestroyed())
            old->onPointerExit.Invoke();
    }
    // The exit handler may have changed the hover, so it is checked again before entering.
    if (button && hovered_ == button) {
        button->hovered_ = true;
        button->onPointerEnter.Invoke();
    }
}

void EventSystem::Move(Vec2 p) {
    const Vec2 delta = p - last_;
    last_ = p;
    SetHovered(Nearest(canvas_.Raycast(p), &LayoutCache::button));
    if (!down_)
        return;
    if (!dragging_ && dragCandidate_) {
        const Vec2 moved = p - downAt_;
        // With a threshold of 12, a press at x = 0 that moves to 8 and then 15 starts dragging at
        // 15: moved is 15 and delta 7, so 8 is passed here and the remaining 7 by the call at the
        // end.
        if (std::hypot(moved.x, moved.y) >= dragThreshold) {
            dragging_ = dragCandidate_;
            // With pressed_ gone, the later Up finds nothing to click.
            if (pressed_) {
                pressed_->pressed_ = false;
                pressed_ = nullptr;
            }
            dragging_->BeginDrag();
            // The part of the move that crossed the threshold scrolls as well.
            dragging_->Drag(moved - delta);
        }
    }
    if (dragging_)
        dragging_->Drag(delta);
}

void EventSystem::Down(Vec2 p) {
    down_ = true;
    // Resetting last_ as well makes the next delta start from the press.
    downAt_ = last_ = p;
    Node* hit = canvas_.Raycast(p);

    InputField* field = Nearest(hit, &LayoutCache::inputField);
    SetSelected(field && field->IsInteractable() ? field : nullptr);

    Button* button = Nearest(hit, &LayoutCache::button);
    pressed_ = nullptr;
    if (button && button->IsInteractable()) {
        pressed_ = button;
        button->pressed_ = true;
        button->onPress.Invoke();
    }
    dragCandidate_ = Nearest(hit, &LayoutCache::scrollRect);
    if (dragCandidate_)
        dragCandidate_->StopMovement();
}

void EventSystem::Up(Vec2 p) {
    if (!down_)
        return;
    down_ = false;
    if (dragging_) {
        ScrollRect* scroll = dragging_;
        dragging_ = nullptr;
        scroll->EndDrag();
    }
    dragCandidate_ = nullptr;
    // The press is taken out of the member before any handler runs, so a click handler sees no
    // button pressed.
    Button* pressed = pressed_;
    pressed_ = nullptr;
    if (!pressed)
        return;
    pressed->pressed_ = false;
    Button* under = Nearest(canvas_.Raycast(p), &LayoutCache::button);
    // The button may have been made non-interactable since the press, so that is asked again.
    if (under == pressed && pressed->IsInteractable())
        pressed->onClick.Invoke();
}

void EventSystem::Wheel(Vec2 p, float dy) {
    if (dy == 0.0f)
        return;
    if (ScrollRect* scroll = Nearest(canvas_.Raycast(p), &LayoutCache::scrollRect))
        scroll->Scroll(dy);
}

}  // namespace halvory
