/*
 * Fills a canvas with samples of the scene components, placed at fixed coordinates from the title
 * at y 30 down to the emoji row that ends at y 1880. Box and Fill make and place a node, Paint and
 * Write put a picture or a text on it, and the larger builders combine these into one sample each.
 * Build runs the builders once, with the star before the punch button because a click on the
 * button triggers the star's Animator. After that, motion comes from the click handler, the
 * Animator's states and one endless tween.
 */
#include "app/Gallery.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/render/Color.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/tween/Animator.h"
#include "platform/tween/Tweens.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

// A string that ParseHexColor cannot read gives white, so a mistyped colour shows up on screen
// instead of stopping the build.
Color Hex(const char* hex) {
    return ParseHexColor(hex).value_or(Color::White());
}

// A child at `r` (canvas units from the parent's top-left), pivot in the middle so scale
// and rotation happen about its centre.
Node* Box(Node* parent, const char* name, RectF r) {
    // The anchored position places the pivot, here the centre, so half the size is added to the
    // corner: {60, 840, 340, 160} puts the centre at {230, 920}.
    Node* n = parent->AddChild(name);
    RectTransform& rt = n->rect();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {r.x + r.w / 2, r.y + r.h / 2};
    rt.sizeDelta = {r.w, r.h};
    return n;
}

// Follows the parent's size, kept `inset` units inside each edge. The far corner's offset is
// negative because it is measured from the parent's far corner: an inset of 10 in a 960 by 420 box
// leaves 940 by 400.
Node* Fill(Node* parent, const char* name, float inset = 0) {
    Node* n = parent->AddChild(name);
    n->rect().Stretch();
    n->rect().offsetMin = {inset, inset};
    n->rect().offsetMax = {-inset, -inset};
    return n;
}

// The image is returned so that callers can switch its raycastTarget off where it is only
// decoration, or set a fill on it.
Image* Paint(Node* n, const char* hex) {
    auto* image = n->AddComponent<Image>();
    image->color = Hex(hex);
    return image;
}

// The text never takes the pointer, so a press on a label reaches the image beneath it, such as
// the button's.
Text* Write(Node* n, std::string text, float size, const char* hex, TextAlign align = TextAlign::Center) {
    auto* t = n->AddComponent<Text>();
    t->style.fontSize = size;
    t->style.color = Hex(hex);
    t->style.align = align;
    t->raycastTarget = false;
    t->SetText(std::move(text));
    return t;
}

// "[40]" -> "40", "[lightgreen]" -> "lightgreen"
std::string Label(const std::string& markup) {
    // Cuts the first and last characters whatever they are, so the markup must come with both its
    // brackets.
    return markup.substr(1, markup.size() - 2);
}

// Sorts the formatting table by the tag each replacement starts with. Sizes and sprites are
// gathered into one string each, colours into a list because each gets a node of its own; entries
// of other kinds, such as closing tags, are passed over.
void BuildMarkup(Node* canvas) {
    Node* panel = Box(canvas, "Markup", {40, 150, 1000, 640});
    Paint(panel, "#332D45")->raycastTarget = false;

    std::string sizes, sprites;
    std::vector<std::string> colours;
    for (const auto& [markup, replacement] : LanguageManager::formatingDict()) {
        if (replacement.starts_with("<size")) {
            sizes += markup + Label(markup) + " ";
        } else if (replacement.starts_with("<color")) {
            colours.push_back(markup);
        } else if (replacement.starts_with("<sprite")) {
            sprites += markup + Label(markup) + "  ";
        }
    }
    Write(Box(panel, "Sizes", {20, 10, 960, 170}), LanguageManager::FormatString("[100]" + sizes), 40,
          "#F4F4F4");

    // One chip per colour; dark colours on a light chip so each stays readable.
    Node* chips = Box(panel, "Colours", {20, 190, 960, 250});
    // Five cells of 184 and four gaps of 10 make 960, exactly the width of the box; a change to
    // one number needs a change to the others.
    auto* grid = chips->AddComponent<GridLayoutGroup>();
    grid->cellSize = {184, 74};
    grid->spacing = {10, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 5;
    for (const std::string& markup : colours) {
        Node* chip = chips->AddChild(Label(markup));
        // The tag's opening "<color=" is seven characters long, so the next seven are the colour
        // itself, as in "#1B1726".
        const Color c = Hex(LanguageManager::FormatString(markup).substr(7, 7).c_str());
        // Weighted brightness on a scale of 0 to 1. #1B1726 comes to about 0.10, below 0.45, so it
        // counts as dark and gets the light chip.
        const bool dark = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b < 0.45f;
        Paint(chip, dark ? "#E6E1EF" : "#1B1726")->raycastTarget = false;
        Text* label =
            Write(Fill(chip, "Label", 6), LanguageManager::FormatString(markup + Label(markup) + "[/color]"),
                  32, dark ? "#1B1726" : "#F4F4F4");
        label->style.wrap = false;
        label->style.autoSize = true;
    }
    Write(Box(panel, "Sprites", {20, 450, 960, 180}),
          LanguageManager::FormatString(sprites + "\n[red]red[/color] then plain again after [/color]"), 36,
          "#F4F4F4");
}

void BuildPunchButton(Node* canvas, Animator* star) {
    Node* n = Box(canvas, "PunchButton", {60, 840, 340, 160});
    Paint(n, "#8DD241");
    Write(Fill(n, "Label"), "Punch!", 60, "#1B1726")->style.bold = true;
    auto* button = n->AddComponent<Button>();
    // Clicks can come faster than the 0.2 second punch. Stopping the running tween and resetting
    // the scale first makes each punch start from full size, so the button cannot drift smaller.
    // The handler holds plain pointers to the node and the star, so both must live as long as the
    // button can be clicked.
    button->onClick.Subscribe([n, star] {
        Tweens::Kill(n);
        n->rect().localScale = Vec3::One();
        Tweens::PunchScale(n, Vec3::One() * -0.3f, 0.2f, 10, 1.0f);
        star->SetTrigger("Pop");
    });
}

Animator* BuildStar(Node* canvas) {
    Node* n = Box(canvas, "AnimatedStar", {440, 830, 180, 180});
    Write(n, "\u2B50", 130, "#FFFFFF");
    auto* anim = n->AddComponent<Animator>();
    anim->AddState(
        "Sway", 2.0f,
        [](Node& node, ClipTime t) {
            // One full sine wave: 0 at the start, 12 degrees at a quarter, -12 at three quarters
            // and 0 again at the end, so the loop has no jump. Both states write angle and scale,
            // which clears whatever the other left behind.
            node.rect().localEulerAngles.z =
                12.0f * std::sin(t.normalized * 2.0f * std::numbers::pi_v<float>);
            node.rect().localScale = Vec3::One();
        },
        true);
    anim->AddState("Pop", 0.4f,
                   [](Node& node, ClipTime t) {
                       // Grows from 1 to 1.5 at the halfway point and back to 1, during one full
                       // turn. It ends upright at normal size, which is where Sway begins.
                       const float s = 1.0f + 0.5f * std::sin(t.normalized * std::numbers::pi_v<float>);
                       node.rect().localScale = {s, s, 1};
                       node.rect().localEulerAngles.z = 360.0f * t.normalized;
                   })
        .next = "Sway";
    anim->AddTransition(std::string(Animator::kAnyState), "Pop", "Pop");
    return anim;
}

void BuildRadials(Node* canvas) {
    for (const char* name : {"RadialFill", "RadialFixed"}) {
        const bool animated = std::string_view(name) == "RadialFill";
        Node* back = Box(canvas, name, {animated ? 660.0f : 860.0f, 840, 160, 160});
        Paint(back, "#1B1726")->raycastTarget = false;
        Image* fill = Paint(Fill(back, "Fill"), animated ? "#E79108" : "#A8FFFA");
        fill->raycastTarget = false;
        fill->fillMethod = Image::FillMethod::Radial360;
        fill->fillOrigin = Image::RadialBottom;
        fill->fillAmount = animated ? 0.0f : 0.75f;
        // Only this ring moves: its fill runs from 0 to 1 in two seconds and back in two more,
        // without end. The other keeps its 0.75 as a still picture to compare with.
        if (animated) {
            Tweens::To([fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; }, 1.0f,
                       2.0f, back)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo);
        }
    }
}

void BuildList(Node* canvas) {
    Node* list = Box(canvas, "List", {60, 1080, 960, 420});
    Paint(list, "#3B3551");
    Node* viewport = Fill(list, "Viewport", 10);
    Node* content = viewport->AddChild("Content");
    RectTransform& rt = content->rect();
    // Pinned to the viewport's top edge at full width with the pivot on that edge, so added height
    // extends downwards and the first row starts in view.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.pivot = {0.5f, 0};
    rt.offsetMin = rt.offsetMax = {0, 0};
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 8;
    column->childForceExpandWidth = true;
    // Takes the height from the column: 30 rows of 70 and 29 gaps of 8 make 2332, far more than
    // the viewport's 400, so there is something to scroll.
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 1; i <= 30; ++i) {
        Node* row = content->AddChild("Row" + std::to_string(i));
        row->rect().sizeDelta = {940, 70};
        // Rows let the pointer through, leaving drags to the list's own image.
        Paint(row, i % 2 ? "#5E548E" : "#9F86C0")->raycastTarget = false;
        Write(Fill(row, "Label", 8), "Row " + std::to_string(i) + (i % 5 == 0 ? "  \U0001F31F" : ""), 40,
              "#F4F4F4", TextAlign::Left);
    }
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->viewport = viewport;
    scroll->content = content;
}

void BuildInput(Node* canvas) {
    Node* n = Box(canvas, "Input", {60, 1540, 960, 110});
    Paint(n, "#FFFFFF");
    auto* field = n->AddComponent<InputField>();
    // Text and placeholder share the same inset, so typing starts where the prompt stood.
    field->textComponent = Write(Fill(n, "Text", 24), "", 52, "#1B1726", TextAlign::Left);
    field->placeholder = Write(Fill(n, "Placeholder", 24), "Type here\u2026", 52, "#999999", TextAlign::Left);
    field->characterLimit = 24;
}

}  // namespace

// Each call adds a complete new set of nodes, so call it once per canvas.
void Gallery::Build(Node* canvasNode) {
    Paint(Fill(canvasNode, "Background"), "#241F31")->raycastTarget = false;
    Write(Box(canvasNode, "Title", {40, 30, 1000, 100}), "Halvory gallery", 72, "#F4F4F4")->style.bold = true;
    BuildMarkup(canvasNode);
    Animator* star = BuildStar(canvasNode);
    BuildPunchButton(canvasNode, star);
    BuildRadials(canvasNode);
    BuildList(canvasNode);
    BuildInput(canvasNode);
    Write(Box(canvasNode, "Emoji", {40, 1690, 1000, 190}),
          "\U0001F600 \U0001F389 \u2B50 \u2764\uFE0F \U0001F525 \U0001F44D \U0001F355 \U0001F680", 80,
          "#F4F4F4");
}

}  // namespace halvory
