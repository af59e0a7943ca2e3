/*
 * Takes the common pop-up window, resizes it and fills it from top to bottom with picture, title,
 * description and notice. The widgets are handed over by setting the pop-up's own fields, with
 * empty texts and no picture yet, so they have to be filled before it is of use. The cover and the
 * notice start inactive.
 */
#include "ui/layout/ZoomPopUpLayout.h"

#include <string>

#include "kit/LayoutKit.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/layout/PopUpLayout.h"
#include "ui/popups/ZoomPopUp.h"

namespace halvory {

using K = LayoutKit;

ZoomPopUp* ZoomPopUpLayout::Build(Node* popUpsRoot) {
    ZoomPopUp* popUp = PopUpLayout::Build<ZoomPopUp>(popUpsRoot, std::string(kHolder));
    Node* window = popUp->node()->Find(kWindowPath);
    // Without the window, the pop-up is returned with none of the fields below set here.
    if (!window)
        return popUp;
    const Vec2 size{Theme::kPopUpWidth, Theme::kZoomPopUpHeight};
    window->rect().sizeDelta = size;
    // The rounded face is drawn for one exact size, so the resized window needs a new one.
    if (Image* face = window->GetComponent<Image>())
        face->picture = K::Rounded(size, 44);
    const float pad = Theme::kPopUpPadding;
    const float width = size.x - 2 * pad;

    const float picture = Theme::kZoomPictureSize;
    Node* frame = K::Box(window, "Picture", {0.5f, 0}, {0.5f, 0}, {0, pad}, {picture, picture});
    K::Paint(frame, Theme::kPictureFrame, K::Rounded({picture, picture}, Theme::kCornerRadius), false);
    // Inset on all four sides, so the frame behind shows as a border.
    Node* inner = K::Fill(frame, "Image", Theme::kPictureBorder, Theme::kPictureBorder, Theme::kPictureBorder,
                          Theme::kPictureBorder);
    popUp->preview = K::Paint(inner, Color::White(), 0, false);
    popUp->preview->preserveAspect = true;

    // y is the top of the next block and moves down by each block's height plus a gap: the title
    // is 90 high and adds 100, leaving 10 before the description.
    float y = pad + picture + 30;
    Node* title = K::Box(window, "Title", {0.5f, 0}, {0.5f, 0}, {0, y}, {width, 90});
    popUp->title = K::Label(title, "", Theme::kPopUpTitleFontSize, Theme::kTextLight);
    popUp->title->style.autoSize = true;
    popUp->title->style.minFontSize = 30;
    // The title is shown letter for letter: markup characters in it are not read as tags. The
    // description is treated the same way.
    popUp->title->style.richText = false;
    y += 100;

    const float descHeight = Theme::kZoomDescriptionHeight;
    Node* desc = K::Box(window, "Description", {0.5f, 0}, {0.5f, 0}, {0, y}, {width, descHeight});
    popUp->desc =
        K::Label(desc, "", Theme::kPopUpBodyFontSize, Theme::kTextLight, TextAlign::Center, false, true);
    popUp->desc->style.autoSize = true;
    popUp->desc->style.minFontSize = 26;
    popUp->desc->style.richText = false;
    Node* cover = K::Fill(desc, "Cover");
    K::Paint(cover, Theme::kPanel, K::Rounded({width, descHeight}, 24), false);
    cover->SetActive(false);
    popUp->unlockDescPanel = cover;
    y += descHeight + 10;

    Node* notice = K::Box(window, "LanguageNotice", {0.5f, 0}, {0.5f, 0}, {0, y}, {width, 80});
    K::Paint(notice, Theme::kPanelLight, K::Rounded({width, 80}, 24), false);
    Text* noticeText = K::Label(K::Fill(notice, "Text", 20, 4, 20, 4), "", Theme::kZoomNoticeFontSize,
                                Theme::kTextMuted, TextAlign::Center, false, true);
    noticeText->style.autoSize = true;
    noticeText->style.minFontSize = 20;
    noticeText->node()->AddComponent<AutosetStaticLang>("LevelDesc_OnlyInEnglish");
    notice->SetActive(false);
    popUp->unfortunatelyLanguage = notice;

    return popUp;
}

}  // namespace halvory
