/*
 * Turns a label press into a language change and keeps one marker node parented to the label of
 * the language in use. PressLanguage resolves the id to a language, moves the marker through
 * PlaceMarker and, only when the marker really moved, tells LanguageManager and plays the click.
 * EnablePopUp uses the same PlaceMarker on opening but leaves the language alone. Both run
 * Initialise first, because PlaceMarker can do nothing while the labels list is empty.
 */
#include "ui/popups/LanguagePopUp.h"

#include <string>

#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

// The labels' order in the holder.
constexpr Languages kLabelOrder[] = {Languages::English, Languages::Spanish, Languages::French,
                                     Languages::Portuguese, Languages::Italian};

}  // namespace

void LanguagePopUp::Awake() {
    PublishInstance(instance, this);
    Initialise();
}

void LanguagePopUp::OnDestroy() {
    RetractInstance(instance, this);
}

// Does its work once, for whichever of Awake, PressLanguage or EnablePopUp comes first. Children
// added to labelsParent after that are not picked up.
void LanguagePopUp::Initialise() {
    if (initialized)
        return;
    initialized = true;
    if (!popUpGo)
        popUpGo = node();
    labels.clear();
    if (labelsParent) {
        for (const auto& child : labelsParent->children())
            labels.push_back(child.get());
    }
}

Languages LanguagePopUp::LanguageOfLabelId(std::string_view labelId) {
    // Decoding comes before the cut so that it falls between whole characters, not inside a
    // multibyte one. "Spanish" gives "sp"; an empty or one-letter id matches nothing below and
    // ends as English.
    const std::u32string first = ToLower(DecodeUtf8(labelId).substr(0, 2));
    if (first == U"sp")
        return Languages::Spanish;
    if (first == U"fr")
        return Languages::French;
    if (first == U"po")
        return Languages::Portuguese;
    if (first == U"it")
        return Languages::Italian;
    return Languages::English;
}

// The loop bound must stay equal to the length of kLabelOrder. A language outside the table gets
// 0, the English label.
int LanguagePopUp::LabelIndexOf(Languages language) {
    for (int i = 0; i < 5; ++i) {
        if (kLabelOrder[i] == language)
            return i;
    }
    return 0;
}

bool LanguagePopUp::PlaceMarker(Languages language) {
    const auto index = static_cast<std::size_t>(LabelIndexOf(language));
    // A missing marker or label also answers false, so PressLanguage then leaves the language
    // unchanged and stays silent.
    if (!highlightedLabel || index >= labels.size() || !labels[index])
        return false;
    Node* label = labels[index];
    if (highlightedLabel->parent() == label)
        return false;
    highlightedLabel->SetParent(label);
    highlightedLabel->SetAsFirstSibling();
    highlightedLabel->rect().anchoredPosition = {0, 0};
    return true;
}

void LanguagePopUp::PressLanguage(std::string_view labelId) {
    Initialise();
    const Languages language = LanguageOfLabelId(labelId);
    if (!PlaceMarker(language))
        return;
    if (LanguageManager::instance)
        LanguageManager::instance->SetNewLanguage(language);
    AudioManager::Play(SoundId::Click);
}

void LanguagePopUp::EnablePopUp(bool enable) {
    Initialise();
    // The marker follows the language however it was chosen; the language itself stays.
    if (enable && LanguageManager::instance)
        PlaceMarker(LanguageManager::instance->currentLanguage());
    if (popUpGo)
        popUpGo->SetActive(enable);
    if (UIManager::instance)
        UIManager::instance->OnPopUpEnableChange(enable, popUpId);
}

void LanguagePopUp::PressClosePopUp() {
    EnablePopUp(false);
    AudioManager::Play(SoundId::Click);
}

bool LanguagePopUp::IsOpen() const {
    return popUpGo && popUpGo->activeSelf();
}

}  // namespace halvory
