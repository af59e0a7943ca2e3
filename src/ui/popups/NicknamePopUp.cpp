/*
 * Takes the player's name for the high scores. Opening either hands over to the scores window,
 * when a name is already set, or shows an emptied input; each edit then runs RefreshApply, which
 * decides whether the apply button and the problem line show. PressApply relies on that button's
 * state, so RefreshApply has to follow whatever changes the text.
 */
#include "ui/popups/NicknamePopUp.h"

#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "online/HighScores.h"
#include "online/PlayerAnalytics.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Text.h"
#include "platform/text/Utf8.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

// Besides the ASCII blanks, this takes the no-break space (0x00A0) and the ideographic space
// (0x3000).
bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x00A0 || c == 0x3000;
}

// Chooses between the analytics object and the saved value just as StoreNickname does, so a name
// is looked for where it was put.
bool NameIsSet() {
    if (PlayerAnalytics::instance)
        return PlayerAnalytics::instance->IsNameSetted();
    return !Prefs::GetString(PrefNames::nickname).empty();
}

void StoreNickname(const std::string& name) {
    if (PlayerAnalytics::instance) {
        PlayerAnalytics::instance->SetNickname(name);
    } else {
        Prefs::SetString(PrefNames::nickname, name);
        Prefs::Save();
    }
}

}  // namespace

std::string NicknamePopUp::CleanName(std::string_view name) {
    std::u32string chars = DecodeUtf8(name);
    std::size_t first = 0, last = chars.size();
    while (first < last && IsBlank(chars[first]))
        ++first;
    // For a name of blanks alone the first loop has already reached the end, so this one stops at
    // once and the result is empty.
    while (last > first && IsBlank(chars[last - 1]))
        --last;
    return EncodeUtf8(std::u32string_view(chars).substr(first, last - first));
}

bool NicknamePopUp::IsValidName(std::string_view name) {
    // Counts decoded characters, not bytes: "Zoë" takes four bytes in UTF-8 but counts as 3 and
    // passes.
    return DecodeUtf8(CleanName(name)).size() >= static_cast<std::size_t>(kMinNameLength);
}

std::string NicknamePopUp::NameProblem(std::string_view name) {
    if (name.find_first_of(";|") != std::string_view::npos)
        return "Nickname_NoSeparators";
    // Runs on the text as typed, so a tab at the edge is reported even though CleanName would cut
    // it.
    for (char32_t c : DecodeUtf8(name)) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return "Nickname_Unreadable";
    }
    return {};
}

void NicknamePopUp::Initialise() {
    if (nameInput)
        nameInput->onValueChanged.Subscribe([this](const std::string&) { RefreshApply(); });
}

void NicknamePopUp::RefreshApply() {
    const std::string typed = nameInput ? nameInput->text() : std::string();
    const std::string problem = NameProblem(typed);
    if (applyButton)
        applyButton->SetActive(nameInput && problem.empty() && IsValidName(typed));
    if (problemText) {
        problemText->node()->SetActive(!problem.empty());
        problemText->SetText(problem.empty() ? std::string() : TextLookup::GetText(problem));
    }
}

void NicknamePopUp::EnablePopUp(bool enable) {
    // Returns before Show, so this window never appears for a player who has a name.
    if (enable && NameIsSet()) {
        if (UIManager::instance)
            UIManager::instance->OpenScoresPopUp();
        return;
    }
    Show(enable);
    if (!enable)
        return;
    isClosable = !(GameData::instance && GameData::instance->IsGameCompleteForHighscores());
    if (nameInput)
        nameInput->SetText("");
    if (closeButton)
        closeButton->SetActive(isClosable);
    // Sets the button for the emptied input without depending on SetText to raise onValueChanged.
    RefreshApply();
}

void NicknamePopUp::PressApply() {
    if (!applyButton || !applyButton->activeSelf() || !nameInput || !NameProblem(nameInput->text()).empty())
        return;
    StoreNickname(CleanName(nameInput->text()));
    HighScores::UploadCurrentScore();
    if (UIManager::instance)
        UIManager::instance->PressScoresPopUp();
}

void NicknamePopUp::PressClosePopUp() {
    if (!isClosable)
        return;
    PopUp::PressClosePopUp();
}

}  // namespace halvory
