/*
 * Builds a full screen message listing content problems, with a title above and a hint below. It
 * relies on little loaded content: each wording has a built-in fallback.
 */
#include "ui/ContentProblemScreen.h"

#include "kit/LayoutKit.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

using K = LayoutKit;

// The sheets may be what is missing: the words stand here too.
std::string TextOr(const char* id, const char* fallback) {
    // A missing language manager and an empty result both lead to the fallback.
    std::string text = LanguageManager::instance ? LanguageManager::instance->GetText(id, false) : "";
    return text.empty() ? fallback : text;
}

}  // namespace

Node* ContentProblemScreen::Build(Node* screensRoot, const std::vector<std::string>& problems) {
    Node* screen = K::Fill(screensRoot, kNode);
    K::Paint(screen, Theme::kBackground);
    Node* title = K::Box(screen, "Title", {0.5f, 0}, {0.5f, 0}, {0, 300}, {Theme::kCanvasWidth - 120, 160});
    K::Label(title, TextOr("Content_ProblemTitle", "The game cannot start"), 64, Theme::kTextLight);
    std::string message;
    // Each problem gets a full stop and a blank line before the next: "A" and "B" become "A.", a
    // blank line, "B.", so the entries should come without their own.
    for (const std::string& problem : problems)
        message += (message.empty() ? "" : "\n\n") + problem + ".";
    message += "\n\n" + TextOr("Content_ProblemHint", "Reinstalling the game brings its files back.");
    Node* body = K::Fill(screen, "Message", 80, 520, 80, 200);
    K::Label(body, message, 42, Theme::kTextLight, TextAlign::Center, false, true);
    // Placed after its siblings so that it is drawn over the screens already under the root.
    screen->SetAsLastSibling();
    return screen;
}

}  // namespace halvory
