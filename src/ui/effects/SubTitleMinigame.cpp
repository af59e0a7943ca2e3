/*
 * Turns the letters under this node into pieces that can be dragged, doubled and thrown away.
 * Update first advances the bounce and trash-can animations, then turns the mouse state into
 * Press, Drag and Release. Press chooses the letter and notes whether it is a second quick press,
 * Drag moves it, and Release decides between duplicating, throwing away and just letting go. The
 * three share `selected_`, which is set only between a press that hits a letter and its release.
 * The trash phase also decides when the options button may come back.
 */
#include "ui/effects/SubTitleMinigame.h"

#include <cmath>
#include <limits>

#include "device/AudioManager.h"
#include "kit/Motion.h"
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/ScreenTree.h"
#include "ui/UIManager.h"

namespace halvory {

// The radius is inclusive. The strict comparison on distance keeps the earlier piece on a tie, and
// an empty list gives -1.
int SubTitleMinigame::PickNearest(const std::vector<Vec2>& centres, Vec2 pointer, float radius) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const float d = std::hypot(centres[i].x - pointer.x, centres[i].y - pointer.y);
        if (d <= radius && d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// A triangle wave between -5 and 5 degrees: u = 0 gives -5, 55u = 10 gives 5, and 55u = 20 is back
// at -5. The shake lasts a third of a second, so u reaches about 1 and the can makes 2.75 swings.
float SubTitleMinigame::TrashAngle(float u) {
    return 10 - std::abs(std::fmod(55 * u, 20.0f) - 10) - 5;
}

// Inactive children are left out, so a letter that Throw has switched off can't be picked again.
std::vector<Node*> SubTitleMinigame::Pieces() const {
    std::vector<Node*> pieces;
    for (const auto& child : node()->children()) {
        if (child->activeSelf())
            pieces.push_back(child.get());
    }
    return pieces;
}

Vec2 SubTitleMinigame::CentreOf(Node* piece) const {
    return GetCanvasCenter(piece);
}

// Without a UIManager there is no window to wait for, so the toy is playable.
bool SubTitleMinigame::Playable() const {
    // Not while a window lies over the title.
    return !UIManager::instance || UIManager::instance->currentPopUp == PopUpPanels::None;
}

void SubTitleMinigame::Press(Vec2 pointer) {
    const std::vector<Node*> pieces = Pieces();
    // The centres keep the order of `pieces`, so the index from PickNearest is valid for both
    // lists.
    std::vector<Vec2> centres;
    for (Node* p : pieces)
        centres.push_back(CentreOf(p) * (1.0f / worldUnit));
    // Both sides are divided by `worldUnit` because the radius is in letter units: 0.5 is 75
    // canvas units at the default 150.
    const int pick = PickNearest(centres, pointer * (1.0f / worldUnit), distanciaMinimaDeteccion);
    if (pick < 0)
        return;
    Node* piece = pieces[static_cast<std::size_t>(pick)];
    const float now = Time::time;
    // Must be worked out before the next two lines overwrite the previous press.
    duplicateArmed_ = piece == lastPressed_ && lastPressAt_ >= 0 && now - lastPressAt_ <= kDoublePressSeconds;
    lastPressed_ = piece;
    lastPressAt_ = now;
    pressedAt_ = now;
    selected_ = piece;
    // Remembers where the letter was grabbed, so its centre doesn't jump to the pointer on the
    // first Drag.
    grabOffset_ = CentreOf(piece) - pointer;
    dragStart_ = pointer;
}

void SubTitleMinigame::Drag(Vec2 pointer) {
    if (!selected_)
        return;
    // The difference between the wanted and the present centre is added to the anchored position,
    // so the letter's anchors don't matter here.
    const Vec2 delta = pointer + grabOffset_ - CentreOf(selected_);
    selected_->rect().anchoredPosition = selected_->rect().anchoredPosition + delta;
    // Measured from the press, not the last frame. Past 1.66 * 0.25 * 150 = 62.25 canvas units the
    // trash can replaces the options button, so a small slip leaves the buttons alone.
    const Vec2 moved = pointer - dragStart_;
    if (botonOpciones && botonOpciones->activeSelf() &&
        std::hypot(moved.x, moved.y) > distanciaBasura * 0.25f * worldUnit)
        ShowOptions(false);
}

void SubTitleMinigame::Release() {
    if (!selected_)
        return;
    Node* piece = selected_;
    // A quick second press duplicates and skips the trash test. If it is held longer than 0.2 s it
    // counts as a drag.
    if (duplicateArmed_ && Time::time - pressedAt_ <= kQuickReleaseSeconds) {
        Duplicate();
    } else if (botonBasura && botonBasura->activeSelf()) {
        const Vec2 d = CentreOf(piece) - CentreOf(botonBasura);
        if (std::hypot(d.x, d.y) <= distanciaBasura * worldUnit)
            Throw(piece);
    }
    // After Throw the phase is Shaking, so the can stays in view and UpdateTrash brings the
    // options button back later.
    if (trashPhase_ == TrashPhase::None)
        ShowOptions(true);
    // Cleared last, because Duplicate still reads it.
    selected_ = nullptr;
    duplicateArmed_ = false;
}

void SubTitleMinigame::Duplicate() {
    AudioManager::Play(newPieceSound);
    if (!piezaPlantilla || letrasDisponibles.empty())
        return;
    // A character listed several times in `letrasDisponibles` has more chances to be drawn.
    const char32_t letter = letrasDisponibles[static_cast<std::size_t>(
        Random::Range(0, static_cast<int>(letrasDisponibles.size())))];
    const Color colour =
        listaColores.empty()
            ? Color::White()
            : listaColores[static_cast<std::size_t>(Random::Range(0, static_cast<int>(listaColores.size())))];
    Node* fresh = piezaPlantilla(node(), letter, colour);
    if (!fresh)
        return;
    RectTransform& old = selected_->rect();
    RectTransform& made = fresh->rect();
    made.anchorMin = old.anchorMin;
    made.anchorMax = old.anchorMax;
    made.anchoredPosition = old.anchoredPosition;
    made.localEulerAngles = {0, 0, -4 + 8 * Random::Value()};
    // The new letter goes right and the old one left by the same step, which leaves them 124.5
    // units apart with the default values.
    const float step = distanciaBasura * 0.25f * worldUnit;
    made.anchoredPosition.x += step;
    old.anchoredPosition.x -= step;
    if (spawnBounceAnimCurve) {
        bounces_.push_back({fresh, 0});
        bounces_.push_back({selected_, 0});
        // Sets the curve's starting scale now, since UpdateBounces won't run again before the next
        // Update.
        const float s = spawnBounceAnimCurve(0);
        fresh->rect().localScale = selected_->rect().localScale = {s, s, 1};
    }
}

void SubTitleMinigame::Throw(Node* piece) {
    // The bounce entries go before the node does, or UpdateBounces would write through a pointer
    // to a destroyed piece. `lastPressed_` is dropped for the same reason.
    std::erase_if(bounces_, [piece](const Bounce& b) { return b.piece == piece; });
    if (lastPressed_ == piece)
        lastPressed_ = nullptr;
    piece->SetActive(false);
    piece->Destroy();
    AudioManager::Play(trashSound);
    trashPhase_ = TrashPhase::Shaking;
    trashClock_ = 0;
    trashU_ = 0;
}

void SubTitleMinigame::ShowOptions(bool show) {
    if (botonOpciones)
        botonOpciones->SetActive(show);
    if (botonBasura)
        botonBasura->SetActive(!show);
}

void SubTitleMinigame::UpdateTrash() {
    if (trashPhase_ == TrashPhase::None)
        return;
    trashClock_ += Time::deltaTime;
    if (trashPhase_ == TrashPhase::Shaking) {
        trashU_ += 3 * Time::deltaTime;
        if (botonBasura)
            botonBasura->rect().localEulerAngles.z = TrashAngle(trashU_);
        if (trashClock_ >= kTrashShakeSeconds) {
            if (botonBasura)
                botonBasura->rect().localEulerAngles = {0, 0, 0};
            trashPhase_ = TrashPhase::Resting;
            trashClock_ = 0;
        }
    } else if (trashClock_ >= kTrashRestSeconds) {
        trashPhase_ = TrashPhase::None;
        // If another letter is held when the rest ends, the can stays; the Release of that letter
        // restores the options button.
        if (!selected_)
            ShowOptions(true);
    }
}

void SubTitleMinigame::UpdateBounces() {
    for (Bounce& b : bounces_) {
        b.elapsed += Time::deltaTime;
        const float t = b.elapsed / kBounceSeconds;
        // The curve is asked only for t below 1. The last step sets the scale to exactly 1 before
        // the entry is erased.
        const float s = t >= 1.0f ? 1.0f : spawnBounceAnimCurve(t);
        b.piece->rect().localScale = {s, s, 1};
    }
    std::erase_if(bounces_, [](const Bounce& b) { return b.elapsed >= kBounceSeconds; });
}

void SubTitleMinigame::Update() {
    // The toy is off: its letters stay where the title has them.
    if (MotionReduced())
        return;
    if (!bounces_.empty())
        UpdateBounces();
    UpdateTrash();
    if (!Playable()) {
        // A window that opens during a drag ends it as a normal release.
        if (selected_)
            Release();
        return;
    }
    const Vec2 pointer = Input::mousePosition();
    if (Input::GetMouseButtonDown(0))
        Press(pointer);
    else if (selected_ && Input::GetMouseButton(0))
        Drag(pointer);
    // Tested apart from the press, so a press and release within one frame are both handled.
    if (Input::GetMouseButtonUp(0))
        Release();
}

}  // namespace halvory
