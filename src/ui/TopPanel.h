#pragma once

namespace halvory {

class Text;
class UIManager;

// The top bar over the screens: the progress star and the titles of the pack or mode on show,
// the hint count and timer (written by TopHintDisplayer), and the spell it shows itself on the
// main screen when hints come in. Its nodes are the driver's authored fields.
class TopPanel {
public:
    explicit TopPanel(UIManager& ui) : ui_(ui) {}

    void Update();
    void ShowTemporal();
    void DisableTemporal();
    Text* HintCountText() const;
    Text* HintTimerText() const;

private:
    UIManager& ui_;
};

}  // namespace halvory
