#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class LanguageManager;
class Text;

// Shows one fixed text id on the Text it sits on (or on `othersText`), in the current
// language, and writes it again whenever the language changes. A text ending in "..." can
// animate its dots while something loads.
class AutosetStaticLang : public Behaviour {
public:
    explicit AutosetStaticLang(std::string idTexto = {}, std::string palabraX = {},
                               bool isLoadingAnimated = false);

    bool initialized = false;
    Text* selectedText = nullptr;
    // Written instead of the node's own Text when set before the component wakes.
    Text* othersText = nullptr;
    std::string idTexto;
    // Put in place of every "[X]" of the text.
    std::string palabraX;
    bool isLoadingAnimated = false;
    std::vector<std::string> textFrames;
    int currentFrame = 0;
    float frameTimer = 0.0f;
    float timeBetweenFrames = 0.5f;

    // Shows another id at once (builders reuse one component for changing labels).
    void SetIdTexto(std::string id);
    void Refresh();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TryInitialise();
    void PrepareLoadingFrames(const std::string& text);
    void ShowFrame();

    LanguageManager* lang_ = nullptr;
    Event<>::Token langToken_ = 0;
    bool animating_ = false;
};

}  // namespace halvory
