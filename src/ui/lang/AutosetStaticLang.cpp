#include "ui/lang/AutosetStaticLang.h"

#include <utility>

#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Text.h"
#include "platform/text/Utf8.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {

AutosetStaticLang::AutosetStaticLang(std::string id, std::string wordX, bool loadingAnimated)
    : idTexto(std::move(id)), palabraX(std::move(wordX)), isLoadingAnimated(loadingAnimated) {}

void AutosetStaticLang::Awake() {
    TryInitialise();
}

// Screens may be built before the language manager exists; then it starts once it does.
void AutosetStaticLang::TryInitialise() {
    if (initialized || !LanguageManager::instance)
        return;
    initialized = true;
    selectedText = othersText ? othersText : node()->GetComponent<Text>();
    lang_ = LanguageManager::instance;
    langToken_ = lang_->listenToLangChanges.Subscribe([this] { Refresh(); });
    Refresh();
}

void AutosetStaticLang::SetIdTexto(std::string id) {
    idTexto = std::move(id);
    if (initialized)
        Refresh();
}

void AutosetStaticLang::Refresh() {
    if (!lang_ || LanguageManager::instance != lang_)
        return;
    const std::string text = ReplaceAll(lang_->GetText(idTexto), "[X]", palabraX);
    // The frames follow the text, so a language change never leaves the old words animating.
    PrepareLoadingFrames(text);
    if (animating_) {
        ShowFrame();
    } else if (selectedText) {
        selectedText->SetText(text);
    }
}

void AutosetStaticLang::PrepareLoadingFrames(const std::string& text) {
    animating_ = isLoadingAnimated && text.ends_with("...");
    textFrames.clear();
    currentFrame = 0;
    frameTimer = 0.0f;
    if (!animating_)
        return;
    // Invisible dots keep the width of the line constant.
    const std::string base = text.substr(0, text.size() - 3);
    textFrames = {base + "<alpha=#00>...", base + ".<alpha=#00>..", base + "..<alpha=#00>.", base + "..."};
}

void AutosetStaticLang::ShowFrame() {
    if (selectedText && !textFrames.empty())
        selectedText->SetText(textFrames[static_cast<std::size_t>(currentFrame) % textFrames.size()]);
}

void AutosetStaticLang::Update() {
    if (!initialized) {
        TryInitialise();
        return;
    }
    if (!animating_)
        return;
    frameTimer += Time::deltaTime;
    if (frameTimer > timeBetweenFrames) {
        frameTimer -= timeBetweenFrames;
        currentFrame = (currentFrame + 1) % static_cast<int>(textFrames.size());
        ShowFrame();
    }
}

void AutosetStaticLang::OnDestroy() {
    // A manager torn down first has already dropped its handlers.
    if (lang_ && LanguageManager::instance == lang_)
        lang_->listenToLangChanges.Unsubscribe(langToken_);
    lang_ = nullptr;
}

}  // namespace halvory
