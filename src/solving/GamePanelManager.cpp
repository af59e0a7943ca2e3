/*
 * Runs one level of the puzzle: lays the answer into slot rows, fills the keyboard, takes typed
 * letters, reveals hints and judges the full answer. InitializeNewLevel builds
 * slotsEnabledInThisLevel, the slots to fill in reading order, and placing, removing, judging and
 * hinting all walk that list. Once every slot is filled, VerifyPlayerSolution chooses between the
 * solved and the wrong path. A solve sets justSolved, which turns away typing, hints and further
 * verdicts until the next level is set up. CollectSlotsAndKeys has to run before the first level,
 * because rows are looked up in what it gathers.
 */
#include "solving/GamePanelManager.h"

#include <algorithm>

#include "content/ExtensionMethods.h"
#include "content/GameData.h"
#include "content/ScreenFlow.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "hints/HintManager.h"
#include "online/LevelFeedback.h"
#include "online/PlayerAnalytics.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/KeyboardKey.h"
#include "solving/KeyboardLetters.h"
#include "solving/SlotLetter.h"
#include "solving/SolutionMatch.h"

namespace halvory {

// ---- Creation ------------------------------------------------------------------------------

void GamePanelManager::Awake() {
    PublishInstance(instance, this);
    CollectSlotsAndKeys();
    // At waking rather than at the first frame: a level is set up, and the stock may
    // change, in the frame the panel wakes.
    if (HintManager::instance) {
        hintsChanged_ =
            Subscription(HintManager::instance->OnCurrentHintsChange, [this] { UpdateHintButton(); });
    }
}

void GamePanelManager::OnDestroy() {
    hintsChanged_.Reset();
    RetractInstance(instance, this);
}

void GamePanelManager::CollectSlotsAndKeys() {
    slots.clear();
    for (Node* row : slotRows) {
        // An empty row pointer still gets an empty list, so slots[i] belongs to slotRows[i] for
        // every i. InitializeRow indexes both with the same number.
        slots.push_back(row ? row->GetComponentsInChildren<SlotLetter>() : std::vector<SlotLetter*>{});
        for (SlotLetter* slot : slots.back())
            slot->gamePanelManager = this;
    }
    keyboardKeys =
        keyboardGroup ? keyboardGroup->GetComponentsInChildren<KeyboardKey>() : std::vector<KeyboardKey*>{};
    for (KeyboardKey* key : keyboardKeys)
        key->gamePanelManager = this;
}

// ---- Level set-up and row layout -----------------------------------------------------------

void GamePanelManager::InitializeNewLevel(std::string_view levelId, std::string_view levelSolution) {
    // Must be cleared before the animations are reset: ResetAutocompleteAnimation returns early
    // while justSolved is set, and the bounce of the last solve would carry over into the new
    // level.
    justSolved = false;
    ResetAllAnimations();
    currentLevelId_ = std::string(levelId);
    currentCompactedSolution_ = AnswerLayout::CompactSolution(levelSolution);
    SetNewSolution(levelSolution);
    SetNewKeyboard(currentCompactedSolution_);
    // Needs the slot list built by SetNewSolution, since saved marks are matched to slots by
    // position. The buttons come after it because their look depends on the slots and the stock.
    RestoreHintText();
    UpdateHintButton();
    UpdateEraseButton();
    DisableLightPanel();
    if (LevelFeedback::instance)
        LevelFeedback::instance->AddOpenedLevel(levelId);
}

void GamePanelManager::SetNewSolution(std::string_view levelSolution) {
    const AnswerRows layout = AnswerLayout::Layout(levelSolution, slotRows.size());
    // Marks and row shifts stay on the nodes from level to level, so both are cleared before the
    // new ones are applied. Otherwise a row marked in the last level would keep its shift of 16.
    for (Text* mark : guiones) {
        if (mark)
            mark->node()->SetActive(false);
    }
    for (Node* row : slotRows) {
        if (row)
            row->rect().anchoredPosition.x = 0;
    }
    for (const RowMark& mark : layout.marks) {
        if (mark.row < guiones.size() && guiones[mark.row]) {
            guiones[mark.row]->SetText(mark.text);
            guiones[mark.row]->node()->SetActive(true);
        }
        if (mark.row < slotRows.size() && slotRows[mark.row]) {
            slotRows[mark.row]->rect().anchoredPosition.x = AnswerLayout::kMarkedRowShift;
        }
    }
    // InitializeRow appends to this list, so it has to start empty. The passed hints point at
    // slots of the previous level and would make fresh hints look already typed over.
    slotsEnabledInThisLevel.clear();
    passedHints_.clear();
    for (std::size_t i = 0; i < slotRows.size(); ++i) {
        if (!slotRows[i])
            continue;
        if (i < layout.rows.size()) {
            InitializeRow(i, layout.rows[i]);
        } else {
            slotRows[i]->SetActive(false);
        }
    }
}

void GamePanelManager::InitializeRow(std::size_t row, const std::u32string& text) {
    Node* container = slotRows[row];
    container->SetActive(true);
    const std::vector<SlotLetter*>& rowSlots = slots[row];
    // Slots past the end of the text get an empty letter, which wipes what the previous level left
    // there. Only slots that report themselves enabled join the list, row by row and left to
    // right.
    for (std::size_t j = 0; j < rowSlots.size(); ++j) {
        if (j < text.size()) {
            rowSlots[j]->InitializeSlot(EncodeUtf8(text[j]));
            if (rowSlots[j]->IsEnabled())
                slotsEnabledInThisLevel.push_back(rowSlots[j]);
        } else {
            rowSlots[j]->InitializeSlot("");
        }
    }
    // A word longer than the authored row width stays on screen, smaller.
    const std::size_t shown = std::min(text.size(), rowSlots.size());
    // With a rowFitSlots of 9 and 12 characters shown, the row is scaled to 9 / 12 = 0.75; with 9
    // or fewer it stays at 1. A rowFitSlots of 0 or less turns the shrinking off. The scale is
    // written on each set-up, so a row made small by one level grows back in the next.
    const float scale = rowFitSlots > 0 && shown > static_cast<std::size_t>(rowFitSlots)
                            ? static_cast<float>(rowFitSlots) / shown
                            : 1.0f;
    container->rect().localScale = {scale, scale, 1};
}

int GamePanelManager::GetEmptySlotCount() const {
    int count = 0;
    for (const SlotLetter* slot : slotsEnabledInThisLevel)
        count += slot->IsWritteable();
    return count;
}

// ---- Keyboard --------------------------------------------------------------------------------

void GamePanelManager::SetNewKeyboard(std::string_view compactedSolution) {
    // The loop below reads one letter for each key, so Compose has to return at least as many
    // entries as the count it is given.
    const std::vector<std::string> letters = KeyboardLetters::Compose(compactedSolution, keyboardKeys.size());
    for (std::size_t k = 0; k < keyboardKeys.size(); ++k)
        keyboardKeys[k]->InitializeKey(letters[k]);
}

void GamePanelManager::ReturnKeyboardKey(std::string_view letter) {
    ResetAutocompleteAnimation();
    // Only the first matching used key comes back. When two keys with the same letter are in use,
    // each call frees one of them, in step with one letter leaving the slots.
    for (KeyboardKey* key : keyboardKeys) {
        if (key->IsThisMyLetterDisabled(letter)) {
            key->ReturnLetter();
            return;
        }
    }
}

// Lets a player type straight through revealed letters without using up a key. With C typed, A
// revealed and two empty slots after it, typing A is swallowed by the hint. Typing A again finds
// that hint already passed, returns false, and goes on to the keyboard as a normal letter.
bool GamePanelManager::PassOverHint(std::string_view letter, bool plainMatchesAccented) {
    if (!IsControlEnabled())
        return false;
    // The next slot: the first hint not yet typed over between the player's last letter and
    // the first empty slot. A pass behind the first empty slot is stale: a letter before it
    // was taken back since.
    std::size_t firstEmpty = slotsEnabledInThisLevel.size();
    for (std::size_t i = 0; i < slotsEnabledInThisLevel.size(); ++i) {
        if (slotsEnabledInThisLevel[i]->IsWritteable()) {
            firstEmpty = i;
            break;
        }
    }
    // If the hint in slot 2 was passed and the letter in slot 0 is then taken back, firstEmpty
    // becomes 0 and the pass is dropped, so the hint can be typed over again. With no empty slot,
    // firstEmpty is the list's size and passes within the list are kept.
    std::erase_if(passedHints_, [&](const SlotLetter* slot) {
        const auto at = std::find(slotsEnabledInThisLevel.begin(), slotsEnabledInThisLevel.end(), slot);
        return at == slotsEnabledInThisLevel.end() ||
               static_cast<std::size_t>(at - slotsEnabledInThisLevel.begin()) > firstEmpty;
    });
    // Walks back from the first empty slot to the nearest letter that is not a hint. If there are
    // only hints before it, start stays 0 and the run begins at the first slot.
    std::size_t start = 0;
    for (std::size_t i = firstEmpty; i-- > 0;) {
        const SlotLetter* slot = slotsEnabledInThisLevel[i];
        if (!slot->IsHint()) {
            start = i + 1;
            break;
        }
    }
    for (std::size_t i = start; i < firstEmpty; ++i) {
        SlotLetter* slot = slotsEnabledInThisLevel[i];
        if (!slot->IsHint() ||
            std::find(passedHints_.begin(), passedHints_.end(), slot) != passedHints_.end())
            continue;
        const std::string& hint = slot->GetCorrectLetter();
        bool same = hint == letter;
        // Works one way only: a typed A passes over a revealed Á, but a typed Á does not pass over
        // a revealed A.
        if (!same && plainMatchesAccented) {
            const std::u32string typed = DecodeUtf8(letter), wanted = DecodeUtf8(hint);
            same = typed.size() == 1 && wanted.size() == 1 && BaseLetter(wanted[0]) == typed[0];
        }
        // The first hint not yet passed decides alone. A player who skips it and types the letter
        // for the empty slot gets false here, and the letter takes the normal way.
        if (!same)
            return false;
        passedHints_.push_back(slot);
        AudioManager::Play(SoundId::ClickLetter);
        return true;
    }
    return false;
}

// Tries the choices in a fixed order: a revealed letter to pass over, the accented key the next
// slot wants, the key with exactly this letter, then any accented form of it. The result tells
// whether the letter was used; a refused one flashes the panel red and plays the wrong sound,
// except after a solve, when it is ignored. Letters are compared as given, so the caller supplies
// the case the keys use, as DeviceKeypad does with ToUpper.
bool GamePanelManager::PressLetterThroughRealKeyboard(std::string_view key) {
    if (justSolved)
        return false;
    if (PassOverHint(key, true))
        return true;
    auto press = [this](auto&& fits) {
        for (KeyboardKey* k : keyboardKeys) {
            if (k->IsEnabled() && fits(k->containedLetter())) {
                k->PressKey();
                return true;
            }
        }
        return false;
    };
    // A keyboard without accents types the plain letter. It stands for an accented key when
    // the slot it fills wants that letter (a plain filler must not take its place), and when
    // no plain key is left. A letter typed with its accent only ever takes its own key.
    const std::u32string typed = DecodeUtf8(key);
    // True for a single letter that is its own base form, such as A. An Á or a digit is not plain,
    // so accentedForm rejects every key for it and only an exact match remains.
    const bool plain = typed.size() == 1 && IsLetter(typed[0]) && BaseLetter(typed[0]) == typed[0];
    auto accentedForm = [&](const std::string& letter) {
        const std::u32string l = DecodeUtf8(letter);
        return plain && l.size() == 1 && l[0] != typed[0] && BaseLetter(l[0]) == typed[0];
    };
    if (plain) {
        for (SlotLetter* slot : slotsEnabledInThisLevel) {
            if (!slot->IsWritteable())
                continue;
            const std::string& wanted = slot->GetCorrectLetter();
            if (accentedForm(wanted) && press([&](const std::string& letter) { return letter == wanted; }))
                return true;
            // Only the first empty slot is asked, because that is the one PlaceNewLetter fills. An
            // accented letter wanted further on must not draw the accented key early.
            break;
        }
    }
    if (press([&](const std::string& letter) { return letter == key; }))
        return true;
    if (press(accentedForm))
        return true;
    DisplayLightPanelEffect(false);
    AudioManager::Play(SoundId::WrongLetter);
    return false;
}

// ---- Placing, judging, solving -----------------------------------------------------------

bool GamePanelManager::PlaceNewLetter(std::string_view letter) {
    // A gap left by a removed letter is filled before the empty slots after it. With no empty slot
    // nothing changes and the result is false.
    for (SlotLetter* slot : slotsEnabledInThisLevel) {
        if (slot->IsWritteable()) {
            slot->ReceiveNewLetter(letter);
            return true;
        }
    }
    return false;
}

// Gives no verdict while a slot is still empty. Hints count as right without a look at their
// letter, so only the player's own letters can make the answer wrong. When a hint fills the last
// slot beside a wrong letter, the method returns quietly and the player can still correct it.
void GamePanelManager::VerifyPlayerSolution(bool lastInputWasHint) {
    if (justSolved)
        return;
    bool allRight = true;
    for (const SlotLetter* slot : slotsEnabledInThisLevel) {
        if (slot->GetCurrentLetterPlaced().empty())
            return;
        if (!slot->IsHint() && !slot->IsCorrectlyPlaced())
            allRight = false;
    }
    // A hint never causes a verdict of wrong.
    if (lastInputWasHint && !allRight)
        return;
    if (allRight) {
        SolveCurrentLevel(true);
    } else {
        SolveWrongCurrentLevel();
    }
}

bool GamePanelManager::AnySlotIsHint() const {
    return std::any_of(slotsEnabledInThisLevel.begin(), slotsEnabledInThisLevel.end(),
                       [](const SlotLetter* slot) { return slot->IsHint(); });
}

void GamePanelManager::SolveCurrentLevel(bool sendFeedback) {
    if (sendFeedback && LevelFeedback::instance) {
        LevelFeedback::instance->AddCompletedLevel(currentLevelId_, AnySlotIsHint());
    }
    // Set before the buttons are updated, since UpdateHintButton reads it to cover the hint
    // button, and before the callback, so listeners such as DeviceKeypad find the level already
    // closed to typing.
    justSolved = true;
    // Clears the marks saved in the pack, not the slots on screen. When the level is opened again
    // it starts without its old hints.
    ResetHintText();
    DisplayLightPanelEffect(true);
    if (IScreenFlow* screens = ScreenFlow::Current()) {
        screens->ResolveCurrentLevel(true);
    } else {
        PlayAutocompleteAnimation(true);
    }
    UpdateHintButton();
    UpdateEraseButton();
    if (AdsManager::instance)
        AdsManager::instance->ShowInterstitialAdDelayed(1.0f);
    onSolveCallback.Invoke(true);
}

// Leaves justSolved unset and the letters in place, so the player can take letters back and try
// again. Listeners are told as well, with false.
void GamePanelManager::SolveWrongCurrentLevel() {
    DisplayLightPanelEffect(false);
    if (IScreenFlow* screens = ScreenFlow::Current()) {
        screens->ResolveCurrentLevel(false);
    } else {
        PlayAutocompleteAnimation(false);
    }
    UpdateHintButton();
    UpdateEraseButton();
    if (AdsManager::instance)
        AdsManager::instance->ShowInterstitialAdDelayed(1.0f);
    onSolveCallback.Invoke(false);
}

// ---- Taking letters back ---------------------------------------------------------------

bool GamePanelManager::RemoveLastLetterInSlots() {
    // Searches from the end and skips slots that cannot be emptied, so the letter taken back may
    // lie before a run of them.
    for (auto it = slotsEnabledInThisLevel.rbegin(); it != slotsEnabledInThisLevel.rend(); ++it) {
        if ((*it)->IsRemovable()) {
            (*it)->PressSlotToRemove();
            return true;
        }
    }
    return false;
}

void GamePanelManager::PressRemoveAllLetters() {
    if (justSolved || isRemovingLetters)
        return;
    StopRoutine(removingLettersCr_);
    removingLettersCr_ = StartRoutine(RemoveAllRoutine());
}

Routine GamePanelManager::RemoveAllRoutine() {
    isRemovingLetters = true;
    ResetAutocompleteAnimation();
    bool removedAny = false;
    // Takes letters back from the last to the first, with a wait after each. The flag and the
    // index are checked again on every turn because both can change during a wait:
    // ResetAllAnimations clears the flag, and a new level rebuilds the list, perhaps with fewer
    // slots.
    for (std::size_t i = slotsEnabledInThisLevel.size(); i-- > 0;) {
        if (!isRemovingLetters)
            break;
        if (i >= slotsEnabledInThisLevel.size())
            continue;
        SlotLetter* slot = slotsEnabledInThisLevel[i];
        if (!slot->IsRemovable())
            continue;
        slot->PressSlotToRemove();
        removedAny = true;
        co_await Seconds(letterAnimDelay);
    }
    // A press with nothing to take back still gets a sound.
    if (!removedAny)
        AudioManager::Play(SoundId::Erase);
    isRemovingLetters = false;
}

void GamePanelManager::RemoveAllLettersInstantly() {
    for (SlotLetter* slot : slotsEnabledInThisLevel) {
        if (slot->IsRemovable())
            slot->RemoveSlot();
    }
}

void GamePanelManager::UpdateEraseButton() {
    if (!eraseCover)
        return;
    const bool anyRemovable = std::any_of(slotsEnabledInThisLevel.begin(), slotsEnabledInThisLevel.end(),
                                          [](const SlotLetter* slot) { return slot->IsRemovable(); });
    eraseCover->SetActive(!anyRemovable);
}

// ---- Animations and light panel ------------------------------------------------------------

void GamePanelManager::StopSolveRoutine() {
    if (autocompleteAnimating_)
        StopRoutine(autocompleteAnimating_);
    autocompleteAnimating_ = {};
}

void GamePanelManager::PlayAutocompleteAnimation(bool isCorrect) {
    StopSolveRoutine();
    autocompleteAnimating_ = StartRoutine(AutocompleteRoutine(isCorrect));
}

Routine GamePanelManager::AutocompleteRoutine(bool isCorrect) {
    // False means a bounce has been started and not yet reset. It stays false after the last slot
    // has bounced, so that the next ResetAutocompleteAnimation still puts the slots back.
    autoCompleteAnimAvailable = false;
    for (std::size_t i = 0; i < slotsEnabledInThisLevel.size(); ++i) {
        if (autoCompleteAnimAvailable)
            break;
        slotsEnabledInThisLevel[i]->BounceAnimation(isCorrect);
        co_await Seconds(letterAnimDelay);
    }
}

void GamePanelManager::ResetAutocompleteAnimation() {
    // Does nothing when there is no bounce to undo, or when the level is solved, so the bounce of
    // a right answer is left to play out.
    if (autoCompleteAnimAvailable || justSolved)
        return;
    autoCompleteAnimAvailable = true;
    StopSolveRoutine();
    for (SlotLetter* slot : slotsEnabledInThisLevel)
        slot->ResetBounceAnimation();
}

void GamePanelManager::ResetAllAnimations() {
    if (removingLettersCr_)
        StopRoutine(removingLettersCr_);
    removingLettersCr_ = {};
    isRemovingLetters = false;
    ResetAutocompleteAnimation();
}

void GamePanelManager::DisplayLightPanelEffect(bool isCorrect) {
    const Color green = GameData::instance ? GameData::instance->colGreen : Color{0.26f, 1, 0.32f, 1};
    currentLightPanelColor = isCorrect ? green.WithAlpha(kLightPanelAlpha) : Color{1, 0, 0, kLightPanelAlpha};
    // A new flash replaces one still fading. Two routines at once would both count down and write
    // the same colour.
    if (vanishingLightPanel_)
        StopRoutine(vanishingLightPanel_);
    vanishingLightPanel_ = StartRoutine(LightPanelRoutine());
}

Routine GamePanelManager::LightPanelRoutine() {
    if (!lightEffectPanel)
        co_return;
    lightEffectPanel->node()->SetActive(true);
    // The alpha is the time left, capped at kLightPanelAlpha, so the light holds steady first and
    // then fades. With 1 second and an alpha of 0.4 it would hold for 0.6 s and fade over the last
    // 0.4 s. The countdown uses scaled time, so a time scale of 0 freezes the light.
    float t = kLightPanelSeconds;
    while (currentLightPanelColor.a > 0) {
        t -= Time::deltaTime;
        currentLightPanelColor.a = std::clamp(t, 0.0f, kLightPanelAlpha);
        lightEffectPanel->color = currentLightPanelColor;
        co_await NextFrame();
    }
    lightEffectPanel->node()->SetActive(false);
}

void GamePanelManager::DisableLightPanel() {
    if (vanishingLightPanel_)
        StopRoutine(vanishingLightPanel_);
    vanishingLightPanel_ = {};
    currentLightPanelColor.a = 0;
    if (lightEffectPanel) {
        lightEffectPanel->color = currentLightPanelColor;
        lightEffectPanel->node()->SetActive(false);
    }
}

// ---- Letter hints ----------------------------------------------------------------------------

void GamePanelManager::PressHintButton() {
    HintManager* hints = HintManager::instance;
    if (!hints || hints->CurrentHints() <= 0) {
        // The opener clicks.
        if (IScreenFlow* screens = ScreenFlow::Current())
            screens->OfferHintsInStore();
        return;
    }
    AudioManager::Play(SoundId::Click);
    if (justSolved)
        return;
    // Also true for an empty slot list, so a panel without a level gives no hint.
    if (std::all_of(slotsEnabledInThisLevel.begin(), slotsEnabledInThisLevel.end(),
                    [](const SlotLetter* slot) { return slot->IsHint(); }))
        return;
    // The stock goes down only after a slot was really revealed. A refused hint, for example away
    // from the game screen, costs nothing.
    if (!DisplayNewHint())
        return;
    hints->SetCurrentHints(hints->CurrentHints() - 1);
    Log::Info(">>> Hint bought on " + currentLevelId_ + ": " + std::to_string(hints->CurrentHints()) +
              " left");
    if (PlayerAnalytics::instance)
        PlayerAnalytics::instance->AddUsedHint(1);
}

bool GamePanelManager::DisplayNewHint() {
    if (!ScreenFlow::OnGameScreen() || justSolved)
        return false;
    // A hint always fixes something: right letters, typed or revealed, are never candidates.
    std::vector<SlotLetter*> candidates;
    for (SlotLetter* slot : slotsEnabledInThisLevel) {
        // A slot holding a wrong letter is a candidate just like an empty one.
        if (!slot->IsHint() && !slot->IsCorrectlyPlaced())
            candidates.push_back(slot);
    }
    if (candidates.empty())
        return false;
    // The order matters to the unattended loop below, which takes the first digit or sign it
    // meets; shuffling keeps that choice random. If it meets none, the random pick made here
    // stands.
    ExtensionMethods::Shuffle(candidates);
    SlotLetter* chosen = ExtensionMethods::GetRandomItem(candidates);
    if (ScreenFlow::UnattendedModeOn()) {
        // The chat must still find the last letter itself; digits and signs, which the
        // viewers can hardly guess, come first.
        if (candidates.size() < 2)
            return false;
        for (SlotLetter* slot : candidates) {
            if (!ExtensionMethods::IsOnlyAlphabetic(slot->GetCorrectLetter())) {
                chosen = slot;
                break;
            }
        }
    }
    chosen->RevealAsHint();
    AudioManager::Play(SoundId::Hint);
    return true;
}

// ---- Hint marks -----------------------------------------------------------------------------

namespace {

// The pack of the level on screen and the level's index in it, when both exist.
NuevoPack* CurrentPackLevel(int32_t* levelIndex) {
    // An index below 0 or past the pack's last level gives null like a missing pack does. Callers
    // use the index only when a pack came back.
    if (!GameData::instance)
        return nullptr;
    NuevoPack* pack = GameData::instance->GetPack();
    *levelIndex = GameData::instance->currentLevelIndex;
    if (!pack || *levelIndex < 0 || *levelIndex >= pack->LevelCount())
        return nullptr;
    return pack;
}

}  // namespace

void GamePanelManager::SaveNewHintText() {
    int32_t level = -1;
    NuevoPack* pack = CurrentPackLevel(&level);
    if (!pack)
        return;
    // One character for each enabled slot, in list order: five slots with the second one revealed
    // give "XHXXX". Letters the player typed are not saved.
    std::string marks;
    for (const SlotLetter* slot : slotsEnabledInThisLevel)
        marks.push_back(slot->IsHint() ? 'H' : 'X');
    pack->SetRevealedTextByHints(level, marks);
}

void GamePanelManager::ResetHintText() {
    int32_t level = -1;
    if (NuevoPack* pack = CurrentPackLevel(&level))
        pack->SetRevealedTextByHints(level, "");
}

void GamePanelManager::RestoreHintText() {
    int32_t level = -1;
    NuevoPack* pack = CurrentPackLevel(&level);
    if (!pack)
        return;
    const std::string marks = pack->GetRevealedTextByHints(level);
    // Marks are tied to slots by position alone, so a string of another length, such as one saved
    // before the answer changed, is ignored as a whole rather than revealing the wrong letters.
    if (marks.empty() || marks.size() != slotsEnabledInThisLevel.size())
        return;
    // Walks a copy, so the loop keeps its slots and bounds even if a reveal leads back into the
    // panel and changes the list.
    const std::vector<SlotLetter*> enabled = slotsEnabledInThisLevel;
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        if (marks[i] == 'H')
            enabled[i]->RevealAsHint();
    }
}

void GamePanelManager::UpdateHintButton() {
    const int32_t stock = HintManager::instance ? HintManager::instance->CurrentHints() : 1;
    // With no hints left the button turns into the way to the store. The cover comes off even
    // after a solve, matching PressHintButton, which offers the store before it looks at
    // justSolved.
    if (stock <= 0) {
        if (plusIconOnHintButton)
            plusIconOnHintButton->SetActive(true);
        if (hintCover)
            hintCover->SetActive(false);
        return;
    }
    if (plusIconOnHintButton)
        plusIconOnHintButton->SetActive(false);
    if (hintCover)
        hintCover->SetActive(justSolved);
}

// ---- Whole-text comparisons ------------------------------------------------------------------

bool GamePanelManager::IsSolutionMatch(std::string_view userInput) const {
    return SolutionMatch::IsSolutionMatch(currentCompactedSolution_, userInput);
}

bool GamePanelManager::TryWholeSolution(std::string_view playerInput) {
    if (justSolved)
        return false;
    // Judges a complete text without reading or filling the slots. A wrong one takes the same path
    // as a wrong full row; a right one solves the level with sendFeedback off, so LevelFeedback
    // does not count it as completed.
    if (!SolutionMatch::IsWholeSolution(currentCompactedSolution_, playerInput)) {
        SolveWrongCurrentLevel();
        return false;
    }
    SolveCurrentLevel(false);
    return true;
}

}  // namespace halvory
