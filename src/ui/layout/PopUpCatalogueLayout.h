#pragma once

#include <string_view>

namespace halvory {

class AdvanceLevelsPopUp;
class AfterNotificationPopUp;
class CompletedPackPopUp;
class FullscreenPopUp;
class HowToPlayPopUp;
class NicknamePopUp;
class Node;
class RatePopUp;
class ReducePackPopUp;
class ReportLevelPopUp;
class ResetPopUp;
class ScoresPopUp;
class SteamStorePopUp;
class StorePopUp;

// The builders of the catalogue's windows, one per pop-up, each on PopUpLayout's frame
// (holder named after the class; PopUp/Window/CloseButton). Node names under PopUp/Window:
//   every one: Title/Heading (and Title/Icon)
//   StorePopUp: Body, AdvertButton, NoAdvert
//   SteamStorePopUp: Body, ApplyButton
//   ScoresPopUp: List (scroll view), List/Content/Line<i>, LocalScore
//   ReducePackPopUp, AdvanceLevelsPopUp: Body, ApplyButton (the advert)
//   ReportLevelPopUp, RatePopUp, AfterNotificationPopUp: Body, ApplyButton
//   CompletedPackPopUp: Body, ClaimButton, AdvertButton
//   NicknamePopUp, ResetPopUp: Body, NameInput / ConfirmInput, ApplyButton
//   FullscreenPopUp: Toggle/Label, Toggle/Switch, Toggle/Switch/Knob
//   HowToPlayPopUp: Body, DoNotShowButton
class PopUpCatalogueLayout {
public:
    static constexpr int kScoreLines = 10;

    static StorePopUp* BuildStore(Node* popUpsRoot);
    static SteamStorePopUp* BuildSteamStore(Node* popUpsRoot);
    static ScoresPopUp* BuildScores(Node* popUpsRoot);
    static ReducePackPopUp* BuildReducePack(Node* popUpsRoot);
    static ReportLevelPopUp* BuildReportLevel(Node* popUpsRoot);
    static CompletedPackPopUp* BuildCompletedPack(Node* popUpsRoot);
    static RatePopUp* BuildRate(Node* popUpsRoot);
    static AfterNotificationPopUp* BuildAfterNotification(Node* popUpsRoot);
    static NicknamePopUp* BuildNickname(Node* popUpsRoot);
    static AdvanceLevelsPopUp* BuildAdvanceLevels(Node* popUpsRoot);
    static FullscreenPopUp* BuildFullscreen(Node* popUpsRoot);
    static ResetPopUp* BuildReset(Node* popUpsRoot);
    static HowToPlayPopUp* BuildHowToPlay(Node* popUpsRoot);

    // Every node a pop-up's behaviour reaches, relative to its holder (the layouts test).
    static constexpr std::string_view kWindow = "PopUp/Window";
};

}  // namespace halvory
