#include "online/OnlineServices.h"

#include <chrono>

#include "content/PrefNames.h"
#include "content/Settings.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {

// The settings can turn the reports off for everyone on the machine, the player for themself.
OnlineServices::OnlineServices()
    : reportsOn_(Settings::Active().GetBool("online_services") &&
                 Prefs::GetInt(PrefNames::reportsDeclined, 0) == 0) {
    // A report is small; a server that takes longer than this is as good as down, and the
    // report stays pending for the next try.
    http_.SetConnectTimeout(std::chrono::milliseconds(5'000));
    http_.SetTotalTimeout(std::chrono::milliseconds(15'000));
    http_.SetMaxResponseBytes(1024u * 1024u);
    http_.SetUserAgent("Halvory");
}

void OnlineServices::Awake() {
    PublishInstance(instance, this);
}

void OnlineServices::OnDestroy() {
    http_.CancelAll();
    RetractInstance(instance, this);
}

std::shared_ptr<HttpRequest> OnlineServices::Post(const std::string& url, const HttpFormFields& fields) {
    if (!instance || !instance->reportsOn_)
        return nullptr;
    return instance->http_.PostForm(url, fields);
}

}  // namespace halvory
