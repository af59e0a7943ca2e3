#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// "DDBB" is Spanish shorthand for database: the usage figures kept in the maker's database.
// The aggregate usage record: 5 s after start, then every 600 s but at most once per 300 s;
// fresh stream figures force one at once. One upload at a time; a failed one is tried again
// after 60 s.
class DDBBAnalytics : public Behaviour {
public:
    static constexpr float kFirstDelay = 5.0f;
    static constexpr float kPeriod = 600.0f;
    static constexpr float kMinGap = 300.0f;
    static constexpr float kRetry = 60.0f;

    // Reads "analytics_url" and "product_tag" (an empty address: the maker's server origin
    // followed by the fixed analytics path).
    DDBBAnalytics();

    std::string totalPlaytimeSaveKey = "totalPlaytime";
    int32_t totalPlaytime = 0;
    float auxTimer = 0.0f;
    float lastDataSent = -999999.0f;
    bool sendingData = false;

    // Where the record goes.
    std::string address;

    void RestartInvokeRepeating();
    void UploadAnalytics();
    // The stream hub tells of a connection or of fresh figures.
    void OnStreamConnected();
    void OnStreamFiguresDownloaded();

    // Where "/databases/Analytics/SetAllAnalytics.php" lives when no address is set: the
    // origin of the built-in endpoints.
    static std::string DefaultAddress();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Routine Upload();

    std::string productTag_;
    Subscription onConnected_, onFigures_;
};

}  // namespace halvory
