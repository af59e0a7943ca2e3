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
    // kTextDark and kKeyLetter hold these same figures, so dark text matches the panel colour
    // until one of the three is edited alone.
    static constexpr Color kPanel{0.165f, 0.180f, 0.282f, 1.0f};       // #2A2E48
    static constexpr Color kPanelLight{0.231f, 0.255f, 0.439f, 1.0f};  // #3B4170
    static constexpr Color kAccent{1.0f, 0.333f, 0.333f, 1.0f};        // #FF5555
    static constexpr Color kTextLight{0.95f, 0.95f, 0.95f, 1.0f};
    static constexpr Color kTextDark{0.165f, 0.180f, 0.282f, 1.0f};
    // The background colour at 60 percent, so with ordinary alpha blending 40 percent of what lies
    // beneath still shows through.
    static constexpr Color kCoverGrey{0.122f, 0.133f, 0.212f, 0.6f};  // greys a button out
    static constexpr float kCornerRadius = 18.0f;

    // Top bar.
    static constexpr float kTopBarHeight = 150.0f;
    static constexpr float kTopBarButton = 110.0f;
    static constexpr float kTitleFontSize = 56.0f;

    // Game screen: the picture.
    static constexpr float kPictureTop = 180.0f;
    static constexpr float kPictureSize = 640.0f;
    static constexpr float kPictureBorder = 12.0f;
    static constexpr Color kPictureFrame{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kSolvedBorder{0.26f, 1.0f, 0.32f, 1.0f};
    static constexpr float kSideArrowWidth = 120.0f;
    static constexpr float kSideArrowHeight = 200.0f;
    static constexpr float kSideArrowFontSize = 110.0f;
    static constexpr float kSlideOffset = 140.0f;

    // Game screen: answer slots.
    static constexpr float kSlotRowsTop = 856.0f;
    // Three rows end at 856 + 3 * 104 + 2 * 12 = 1192, short of the tool row at 1212, so a fourth
    // would overlap it. Nine slots across take 1016 units; ten would take 1130 and pass the canvas
    // width.
    static constexpr float kSlotSize = 104.0f;
    static constexpr float kSlotSpacing = 10.0f;
    static constexpr float kSlotRowSpacing = 12.0f;
    static constexpr float kSlotFontSize = 66.0f;
    static constexpr float kRowMarkWidth = 32.0f;
    static constexpr float kRowMarkFontSize = 60.0f;
    static constexpr Color kSlotFrame{0.231f, 0.255f, 0.439f, 1.0f};  // #3B4170

    // Game screen: tool row between the slots and the keyboard.
    static constexpr float kToolRowTop = 1212.0f;
    static constexpr float kToolButton = 96.0f;
    static constexpr float kToolFontSize = 54.0f;
    static constexpr Color kEraseButton{1.0f, 0.420f, 0.420f, 1.0f};   // #FF6B6B
    static constexpr Color kKeypadButton{0.298f, 0.647f, 1.0f, 1.0f};  // #4CA5FF

    // Game screen: letter keyboard.
    static constexpr float kKeyboardTop = 1336.0f;
    // Seven keys take 7 * 136 + 6 * 12 = 1024 units; an eighth would need 1172, more than the
    // canvas has.
    static constexpr float kKeyWidth = 136.0f;
    // Four rows end at 1336 + 4 * 128 + 3 * 14 = 1890, 30 units above the canvas bottom. The 8
    // unit key shadow also has to fit in the 14 unit gap between rows.
    static constexpr float kKeyHeight = 128.0f;
    static constexpr float kKeySpacing = 12.0f;
    static constexpr float kKeyRowSpacing = 14.0f;
    static constexpr float kKeyShadow = 8.0f;
    static constexpr float kKeyFontSize = 72.0f;
    static constexpr Color kKeyFace{0.957f, 0.945f, 0.918f, 1.0f};         // #F4F1EA
    static constexpr Color kKeyShadowColor{0.725f, 0.698f, 0.639f, 1.0f};  // #B9B2A3
    static constexpr Color kKeyLetter{0.165f, 0.180f, 0.282f, 1.0f};
};

}  // namespace halvory
