#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

// The game's one line to the maker's server: the HTTP client every score, report and
// analytics request goes through, pumped each frame, and the switch that turns them all off.
// Main thread only.
class OnlineServices : public Behaviour {
public:
    static inline OnlineServices* instance = nullptr;

    // Reads the "online_services" setting when created.
    OnlineServices();

    // False when the player turned the maker's server off: nothing is sent or asked.
    bool ReportsOn() const { return reportsOn_; }
    void SetReportsOn(bool on) { reportsOn_ = on; }

    // A form post to `url` (fields in the order given); nullptr when reports are off or no
    // instance exists, which callers treat as "not sent" (what is pending stays pending).
    static std::shared_ptr<HttpRequest> Post(const std::string& url, const HttpFormFields& fields);

    HttpClient& http() { return http_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    HttpClient http_;
    bool reportsOn_ = true;
};

}  // namespace halvory
