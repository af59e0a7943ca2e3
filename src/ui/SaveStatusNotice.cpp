/*
 * Turns the save store's status into a banner and a retry timer. Start takes the store, subscribes
 * to its status changes and runs the same check at once, so a problem older than this component is
 * still told. The check gathers the text of the causes not told yet, shows it if there is any, and
 * then starts or stops the repeating retry. The banner goes away on a press or when its timer runs
 * out, and neither stops the retry.
 */
#include "ui/SaveStatusNotice.h"

#include "kit/LayoutKit.h"
#include "kit/Theme.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

using K = LayoutKit;

// With no language manager the id itself stands in for the text, so the banner is not blank.
std::string SheetText(const char* id) {
    return LanguageManager::instance ? LanguageManager::instance->GetText(id) : std::string(id);
}

}  // namespace

SaveStatusNotice* SaveStatusNotice::Build(Node* parent) {
    Node* holder = parent->AddChild("SaveNotice");
    holder->rect().Stretch();
    auto* notice = holder->AddComponent<SaveStatusNotice>();
    const Vec2 size{Theme::kCanvasWidth - 80, 330};
    Node* banner = K::Box(holder, "Banner", {0.5f, 0}, {0.5f, 0}, {0, Theme::kTopBarHeight + 20}, size);
    Button* press = K::Press(banner, K::Paint(banner, Theme::kShadow, K::Rounded(size, 36)));
    Node* body = K::Fill(banner, "Message", 40, 24, 40, 24);
    notice->message = K::Label(body, "", 40, Theme::kTextLight, TextAlign::Center, false, true);
    notice->banner = banner;
    banner->SetActive(false);
    press->onClick.Subscribe([notice] { notice->Hide(); });
    return notice;
}

// None and CannotOpen share the general reason at the end, as does a value outside the listed
// ones.
const char* SaveStatusNotice::ReasonId(PrefsProblem problem) {
    switch (problem) {
        case PrefsProblem::PermissionDenied:
            return "Save_ReasonPermission";
        case PrefsProblem::DiskFull:
            return "Save_ReasonFull";
        case PrefsProblem::IoError:
            return "Save_ReasonIo";
        case PrefsProblem::Locked:
            return "Save_ReasonLocked";
        case PrefsProblem::None:
        case PrefsProblem::CannotOpen:
            break;
    }
    return "Save_ReasonOther";
}

void SaveStatusNotice::Start() {
    store_ = &Prefs::Store();
    statusToken_ = store_->OnStatusChange().Subscribe([this] { Check(); });
    Check();
}

// The handler captures this component, so it must be unsubscribed before the component goes.
// store_ is null when Start never ran.
void SaveStatusNotice::OnDestroy() {
    if (store_)
        store_->OnStatusChange().Unsubscribe(statusToken_);
    store_ = nullptr;
}

void SaveStatusNotice::Check() {
    if (!store_)
        return;
    const PrefsStatus& status = store_->Status();
    std::string text;
    if (!status.damagedCopy.empty() && !toldDamaged_) {
        toldDamaged_ = true;
        text = Format(SheetText("Save_Damaged"), status.damagedCopy.string());
    }
    // insert().second is true only the first time a cause comes up, and the cause is recorded only
    // while saving fails. DiskFull, recovery and DiskFull again gives one message; a later Locked
    // gives a second one.
    if (!status.persisting && told_.insert(status.problem).second) {
        if (!text.empty())
            text += "\n";
        text += Format(SheetText("Save_NotSaved"), SheetText(ReasonId(status.problem)));
    }
    if (!text.empty())
        Show(text);

    // The first retry comes one full period after the failure. The IsInvoking test keeps further
    // status changes from restarting that countdown.
    if (status.persisting) {
        CancelInvoke("RetrySave");
    } else if (!IsInvoking("RetrySave")) {
        InvokeRepeating("RetrySave", retryPeriod, retryPeriod, [this] {
            if (store_)
                store_->Retry();
        });
    }
}

void SaveStatusNotice::Show(const std::string& text) {
    if (!banner || !message)
        return;
    message->SetText(text);
    banner->SetActive(true);
    // Over every screen and pop-up opened since.
    node()->SetAsLastSibling();
    // A new text gets its full time: shown at 0 s and again at 8 s, with 12 s each, the banner
    // hides at 20 s and not at 12 s.
    CancelInvoke("Hide");
    Invoke("Hide", shownFor, [this] { Hide(); });
}

void SaveStatusNotice::Hide() {
    CancelInvoke("Hide");
    if (banner)
        banner->SetActive(false);
}

bool SaveStatusNotice::IsShown() const {
    return banner && banner->activeInHierarchy();
}

}  // namespace halvory
