#pragma once

#include <functional>
#include <string>
#include <vector>

#include "device/SoundId.h"
#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Node;

// The title's letters as a toy: a letter (a child of this node) follows the pointer when
// dragged, a quick double press adds a new letter beside it, and a letter dropped on the
// trash can is thrown away. Distances are in letter units (`worldUnit` canvas units each).
class SubTitleMinigame : public Behaviour {
public:
    static constexpr float kDoublePressSeconds = 0.3f;
    static constexpr float kQuickReleaseSeconds = 0.2f;
    static constexpr float kBounceSeconds = 1.0f;
    static constexpr float kTrashShakeSeconds = 1.0f / 3.0f;
    static constexpr float kTrashRestSeconds = 0.25f;

    float distanciaMinimaDeteccion = 0.5f;
    std::u32string letrasDisponibles =
        U"AEIOUAEIOUAEIOUAEIOUBCDFGHJLMNPQRSTVWXYZBCDFGHJLMNPQRSTVWXYZ0123456789★♪❤-.!♫CDLMPRSTCDLMPRST";
    // Makes a new piece under `parent` showing the letter in the colour.
    std::function<Node*(Node* parent, char32_t letter, Color colour)> piezaPlantilla;
    std::vector<Color> listaColores;
    Node* botonOpciones = nullptr;
    Node* botonBasura = nullptr;
    float distanciaBasura = 1.66f;
    // Scale over the bounce's second (0..1 in, scale out); empty: no bounce.
    std::function<float(float)> spawnBounceAnimCurve;
    SoundId newPieceSound = SoundId::ClickLetter;
    SoundId trashSound = SoundId::Erase;
    float worldUnit = 150.0f;

    // The piece nearest `pointer` within `radius` (all in the same units), or -1.
    static int PickNearest(const std::vector<Vec2>& centres, Vec2 pointer, float radius);
    // The trash can's tilt in degrees while it shakes, `u` growing by 3 per second.
    static float TrashAngle(float u);

    // Pointer actions in canvas units (Update feeds them from the input).
    void Press(Vec2 pointer);
    void Drag(Vec2 pointer);
    void Release();

    Node* selected() const { return selected_; }
    bool trashAnimating() const { return trashPhase_ != TrashPhase::None; }

protected:
    void Update() override;

private:
    enum class TrashPhase { None, Shaking, Resting };

    std::vector<Node*> Pieces() const;
    Vec2 CentreOf(Node* piece) const;
    void Duplicate();
    void Throw(Node* piece);
    void ShowOptions(bool show);
    void UpdateTrash();
    void UpdateBounces();
    bool Playable() const;

    Node* selected_ = nullptr;
    Vec2 grabOffset_, dragStart_;
    float pressedAt_ = -1;
    Node* lastPressed_ = nullptr;
    float lastPressAt_ = -1;
    bool duplicateArmed_ = false;

    TrashPhase trashPhase_ = TrashPhase::None;
    float trashClock_ = 0, trashU_ = 0;

    struct Bounce {
        Node* piece;
        float elapsed;
    };
    std::vector<Bounce> bounces_;
};

}  // namespace halvory
