/*
 * Turns the changing text of the system keypad into letters placed and taken back on the game
 * panel. Update polls once a frame: it fits the panel to the keypad's state, then ReadKeypad
 * compares the text's length with lastIndexRead, the index of the last character already handled.
 * That index and the keypad's text must be reset together, as opening and a level load do. Solving
 * the level or Escape closes the keypad.
 */
#include "solving/DeviceKeypad.h"

#include <exception>

#include "content/ScreenFlow.h"
#include "device/AudioManager.h"
#include "online/PlayerAnalytics.h"
#include "platform/input/ISystemKeypad.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/GamePanelManager.h"

namespace halvory {
namespace {

// A keypad failure costs the keypad path, never the game.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    } catch (...) {
    }
}

}  // namespace

GamePanelManager* DeviceKeypad::Panel() const {
    return gamePanelManager ? gamePanelManager : GamePanelManager::instance;
}

void DeviceKeypad::Awake() {
    if (keypadCover)
        keypadCover->SetActive(!hasSystemKeypad);
}

void DeviceKeypad::Start() {
    if (!hasSystemKeypad || !systemKeypad) {
        SetEnabled(false);
        return;
    }
    levelLoad_ = ScreenFlow::OnLevelLoad([this] { OnLevelLoad(); });
    if (GamePanelManager* panel = Panel())
        solve_ = Subscription(panel->onSolveCallback, [this](bool s) { OnSolve(s); });
    done_ =
        Subscription(systemKeypad->onDone, [this](const std::string&) { closedFrame_ = Time::frameCount; });
    canceled_ = Subscription(systemKeypad->onCanceled, [this] { closedFrame_ = Time::frameCount; });
}

void DeviceKeypad::OnDestroy() {
    levelLoad_.Reset();
    solve_.Reset();
    done_.Reset();
    canceled_.Reset();
}

bool DeviceKeypad::IsOpen() const {
    bool open = false;
    // A keypad that throws counts as closed. keypad_ may stay set after the keypad closed itself,
    // so visibility decides, not the pointer.
    Guarded([&] { open = keypad_ && keypad_->IsVisible(); });
    return open;
}

bool DeviceKeypad::TakesKeyboard() const {
    return IsOpen() || closedFrame_ == Time::frameCount;
}

void DeviceKeypad::PressOpenKeypad() {
    if (!hasSystemKeypad || !systemKeypad || IsOpen())
        return;
    lastIndexRead = kBlankCount - 1;
    Guarded([&] {
        keypad_ = systemKeypad;
        keypad_->Open(EmptyText());
    });
    AudioManager::Play(SoundId::Click);
    if (PlayerAnalytics::instance)
        PlayerAnalytics::instance->IncreaseKeypadUses();
}

void DeviceKeypad::SetShrinked(bool shrink) {
    isShrinked = shrink;
    if (gameDefaultKeyboard)
        gameDefaultKeyboard->SetActive(!shrink);
    if (gamePanelRect) {
        gamePanelRect->rect().offsetMin.y =
            shrink ? gamePaneltopValueWhenShrinked : gamePaneltopValueWhenExpanded;
    }
}

void DeviceKeypad::Update() {
    const bool open = IsOpen();
    const bool shrink = open && ScreenFlow::OnGameScreen();
    if (shrink != isShrinked)
        SetShrinked(shrink);
    if (open)
        ReadKeypad();
}

void DeviceKeypad::ReadKeypad() {
    GamePanelManager* panel = Panel();
    if (!panel || panel->justSolved)
        return;
    std::u32string text;
    // Read into a local copy: a press below may solve the level, and OnSolve then sets keypad_ to
    // null in the middle of the loop.
    Guarded([&] { text = DecodeUtf8(keypad_->Text()); });
    const auto length = static_cast<int32_t>(text.size());
    // Lengths are in code points. With lastIndexRead at 29 and a text of 32, characters 30 and 31
    // are typed and the index moves to 31.
    if (length > lastIndexRead + 1) {
        for (int32_t i = lastIndexRead + 1; i < length; ++i) {
            if (!panel->PressLetterThroughRealKeyboard(
                    EncodeUtf8(ToUpper(text[static_cast<std::size_t>(i)]))))
                break;
        }
        lastIndexRead = length - 1;
    }
    // From index 31 a text of 30 takes back two letters. Deleting into the blanks counts too, so
    // letters placed before the keypad opened can go.
    while (length < lastIndexRead + 1) {
        panel->RemoveLastLetterInSlots();
        --lastIndexRead;
    }
}

void DeviceKeypad::OnLevelLoad() {
    if (!IsOpen())
        return;
    lastIndexRead = kBlankCount - 1;
    Guarded([&] { keypad_->SetText(EmptyText()); });
}

void DeviceKeypad::OnSolve(bool solved) {
    if (solved && IsOpen())
        CloseKeypad();
}

void DeviceKeypad::CloseOnEscape() {
    if (IsOpen())
        CloseKeypad();
}

void DeviceKeypad::CloseKeypad() {
    Guarded([&] { keypad_->Close(); });
    // Forgotten even when Close threw, so IsOpen answers false from here on.
    keypad_ = nullptr;
    closedFrame_ = Time::frameCount;
}

}  // namespace halvory
