/*
 * Holds the measures and colours of the screens as compile-time constants, grouped by screen.
 * Colour channels run from 0 to 1, with alpha last. Many blocks are placed by absolute tops, so a
 * changed top or height has to be checked against the block below it. No constant is computed from
 * another: a value that appears twice must be changed in both places.
 */
#pragma once

#include "platform/render/Color.h"

namespace halvory {

// Colours, sizes and type of every screen, in canvas units (1080 x 1920, y down). Screen
// builders read them from here only, so the look changes in one place.
struct Theme {
    // Canvas.
    static constexpr float kCanvasWidth = 1080.0f;
    static constexpr float kCanvasHeight = 1920.0f;

    // Shared colours.
    static constexpr Color kBackground{0.122f, 0.133f, 0.212f, 1.0f};  // #1F2236
    // Each channel is the hex byte divided by 255: 2A is 42, and 42 / 255 is about 0.165.
    static constexpr Color kPanel{0.165f, 0.180f, 0.282f, 1.0f};       // #2A2E48
    static constexpr Color kPanelLight{0.231f, 0.255f, 0.439f, 1.0f};  // #3B4170
    static constexpr Color kAccent{1.0f, 0.333f, 0.333f, 1.0f};        // #FF5555
    static constexpr Color kTextLight{0.95f, 0.95f, 0.95f, 1.0f};
    // The same values as kPanel, repeated once more in kKeyLetter.
    static constexpr Color kTextDark{0.165f, 0.180f, 0.282f, 1.0f};
    // The colour of kBackground at alpha 0.6, so what lies under it still shows through.
    static constexpr Color kCoverGrey{0.122f, 0.133f, 0.212f, 0.6f};  // greys a button out
    static constexpr float kCornerRadius = 18.0f;

    static constexpr Color kGold{1.0f, 0.78f, 0.18f, 1.0f};        // #FFC72E
    static constexpr Color kStarEmpty{0.29f, 0.31f, 0.47f, 1.0f};  // #4A4F78
    static constexpr Color kShadow{0.08f, 0.086f, 0.141f, 1.0f};   // #141624
    static constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};           // behind a pop-up
    static constexpr Color kBadge{1.0f, 0.231f, 0.361f, 1.0f};     // #FF3B5C
    static constexpr Color kTextMuted{0.65f, 0.67f, 0.78f, 1.0f};

    // Top bar.
    static constexpr float kTopBarHeight = 150.0f;
    // Centred in the 150-unit bar, this leaves 20 above and below.
    static constexpr float kTopBarButton = 110.0f;
    static constexpr float kTitleFontSize = 56.0f;
    static constexpr float kTopBarTitleTop = 14.0f;
    // The title band ends at 14 + 72 = 86, leaving 64 units of the bar below it for the 46-unit
    // star and the subtitle.
    static constexpr float kTopBarTitleHeight = 72.0f;
    static constexpr float kTopBarStar = 46.0f;
    static constexpr float kTopBarSubtitleFontSize = 40.0f;
    static constexpr float kTopBarHintsWidth = 240.0f;  // the hint stock and countdown

    // Main screen.
    static constexpr float kLogoTop = 170.0f;
    static constexpr float kLogoFontSize = 170.0f;
    static constexpr float kTaglineFontSize = 52.0f;
    static constexpr float kShowcaseTop = 560.0f;
    static constexpr float kShowcaseIcon = 230.0f;
    // An icon placed at kShowcaseTop ends at 560 + 230 = 790, which is 170 above this. The play
    // button itself ends at 960 + 200 = 1160.
    static constexpr float kPlayButtonTop = 960.0f;
    static constexpr float kPlayButtonWidth = 780.0f;
    static constexpr float kPlayButtonHeight = 200.0f;
    static constexpr float kPlayFontSize = 96.0f;
    static constexpr float kModeButtonHeight = 150.0f;
    static constexpr float kModeButtonSpacing = 30.0f;
    static constexpr float kModeFontSize = 54.0f;
    static constexpr float kAfkButtonHeight = 124.0f;
    static constexpr float kAfkFontSize = 46.0f;
    // Exactly three entries, so an index has to stay within 0 to 2.
    static constexpr Color kModeColors[3] = {{0.298f, 0.647f, 1.0f, 1.0f},    // #4CA5FF
                                             {0.361f, 0.827f, 0.498f, 1.0f},  // #5CD37F
                                             {1.0f, 0.671f, 0.251f, 1.0f}};   // #FFAB40
    static constexpr Color kAfkButton{0.545f, 0.361f, 0.965f, 1.0f};          // #8B5CF6
    static constexpr float kOptionsBottom = 56.0f;
    static constexpr float kOptionsMainButton = 124.0f;
    static constexpr float kOptionButton = 100.0f;
    static constexpr float kOptionIconSize = 52.0f;

    // Packs screen.
    static constexpr float kPackButtonWidth = 960.0f;
    static constexpr float kPackButtonHeight = 230.0f;
    // With its gap one pack button takes 230 + 30 = 260 units of the list.
    static constexpr float kPackSpacing = 30.0f;
    // Leaves 22 units above and below when centred in a 230-unit button.
    static constexpr float kPackIcon = 186.0f;
    static constexpr float kPackTitleFontSize = 60.0f;
    static constexpr float kPackBarWidth = 500.0f;
    static constexpr float kPackBarHeight = 38.0f;
    static constexpr float kPackInfoFontSize = 40.0f;
    static constexpr Color kPackCard{0.192f, 0.208f, 0.329f, 1.0f};  // #313554
    static constexpr Color kBarTrack{0.118f, 0.125f, 0.2f, 1.0f};    // #1E2033
    static constexpr Color kSecretCover{0.07f, 0.075f, 0.13f, 1.0f};

    // Levels screen.
    static constexpr int kLevelColumns = 4;
    // Four columns and three gaps take 4 * 226 + 3 * 24 = 976, leaving 52 on each side of the
    // canvas. A fifth column would need 1226 and not fit.
    static constexpr float kLevelButton = 226.0f;
    static constexpr float kLevelSpacing = 24.0f;
    static constexpr float kLevelBorder = 10.0f;
    static constexpr float kLevelNumberFontSize = 96.0f;
    static constexpr float kLevelStar = 78.0f;

    // Pop-ups.
    static constexpr float kPopUpWidth = 880.0f;
    static constexpr float kPopUpHeight = 900.0f;
    static constexpr float kPopUpClose = 100.0f;
    static constexpr float kMessagePopUpHeight = 700.0f;
    // The 640 picture and the 270 description take 910 of this, leaving 340 for everything else in
    // the pop-up.
    static constexpr float kZoomPopUpHeight = 1250.0f;
    static constexpr float kZoomDescriptionHeight = 270.0f;
    static constexpr float kInfoBubbleHeight = 190.0f;
    static constexpr float kInfoBubbleFontSize = 40.0f;
    static constexpr Color kInfoBubble{0.122f, 0.133f, 0.212f, 0.92f};
    static constexpr float kZoomPictureSize = 640.0f;
    static constexpr float kZoomNoticeFontSize = 34.0f;
    // Taken from both sides of an 880-wide pop-up this leaves 760, enough for the 640 zoom
    // picture.
    static constexpr float kPopUpPadding = 60.0f;
    static constexpr float kPopUpBodyFontSize = 50.0f;
    static constexpr float kPopUpButtonFontSize = 58.0f;
    static constexpr float kPopUpTitleFontSize = 66.0f;

    // Game screen: the picture.
    static constexpr float kPictureTop = 180.0f;
    // The picture ends at 180 + 640 = 820, 36 above the slot rows, which leaves 24 if the 12-unit
    // border lies outside it.
    static constexpr float kPictureSize = 640.0f;
    static constexpr float kPictureBorder = 12.0f;
    static constexpr Color kPictureFrame{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kSolvedBorder{0.26f, 1.0f, 0.32f, 1.0f};
    // A centred 640 picture leaves (1080 - 640) / 2 = 220 on each side, so an arrow of 120 fits
    // there.
    static constexpr float kSideArrowWidth = 120.0f;
    static constexpr float kSideArrowHeight = 200.0f;
    static constexpr float kSideArrowFontSize = 110.0f;
    static constexpr float kSlideOffset = 140.0f;
    static constexpr float kPictureButton = 100.0f;
    static constexpr float kPictureButtonFontSize = 52.0f;
    static constexpr float kBadgeSize = 44.0f;
    static constexpr float kGameStar = 120.0f;

    // Game screen: answer slots.
    static constexpr float kSlotRowsTop = 856.0f;
    // Nine slots with their gaps take 9 * 104 + 8 * 10 = 1016 of the 1080 canvas; ten would take
    // 1130.
    static constexpr float kSlotSize = 104.0f;
    static constexpr float kSlotSpacing = 10.0f;
    // Three rows take 3 * 104 + 2 * 12 = 336 and end at 856 + 336 = 1192, 20 above the tool row. A
    // fourth would run into it.
    static constexpr float kSlotRowSpacing = 12.0f;
    static constexpr float kSlotFontSize = 66.0f;
    static constexpr float kSlotMarkSize = 40.0f;
    static constexpr float kSlotMarkFontSize = 30.0f;
    static constexpr float kRowMarkWidth = 32.0f;
    static constexpr float kRowMarkFontSize = 60.0f;
    static constexpr Color kSlotFrame{0.231f, 0.255f, 0.439f, 1.0f};  // #3B4170

    // Game screen: tool row between the slots and the keyboard.
    static constexpr float kToolRowTop = 1212.0f;
    // The row ends at 1212 + 96 = 1308, which leaves 28 above the keyboard.
    static constexpr float kToolButton = 96.0f;
    static constexpr float kToolFontSize = 54.0f;
    static constexpr Color kEraseButton{1.0f, 0.420f, 0.420f, 1.0f};   // #FF6B6B
    static constexpr Color kKeypadButton{0.298f, 0.647f, 1.0f, 1.0f};  // #4CA5FF
    static constexpr Color kHintButton{0.235f, 0.745f, 0.416f, 1.0f};  // #3CBE6A

    // Game screen: letter keyboard.
    static constexpr float kKeyboardTop = 1336.0f;
    // Seven keys with their gaps take 7 * 136 + 6 * 12 = 1024 and fit the canvas; eight would take
    // 1172.
    static constexpr float kKeyWidth = 136.0f;
    static constexpr float kKeyHeight = 128.0f;
    static constexpr float kKeySpacing = 12.0f;
    // Four rows take 4 * 128 + 3 * 14 = 554 and end at 1336 + 554 = 1890, so 30 units remain at
    // the bottom, or 22 below an 8-unit shadow.
    static constexpr float kKeyRowSpacing = 14.0f;
    static constexpr float kKeyShadow = 8.0f;
    static constexpr float kKeyFontSize = 72.0f;
    static constexpr Color kKeyFace{0.957f, 0.945f, 0.918f, 1.0f};         // #F4F1EA
    static constexpr Color kKeyShadowColor{0.725f, 0.698f, 0.639f, 1.0f};  // #B9B2A3
    static constexpr Color kKeyLetter{0.165f, 0.180f, 0.282f, 1.0f};
};

}  // namespace halvory
