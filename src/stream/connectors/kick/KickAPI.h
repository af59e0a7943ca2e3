#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "stream/connectors/StreamConnector.h"
#include "stream/connectors/kick/KickMessageFilter.h"

namespace halvory {

// The Kick channel chat connector: looks the channel up in the site's public channel record,
// then polls the channel's public message list every 1.5 s, without a login. The same record
// gives the viewer and follower figures, asked again every five minutes.
class KickAPI : public StreamConnector {
public:
    KickAPI() : StreamConnector(StreamingPlatform::Kick) {}

    static constexpr float PollingInterval = 1.5f;
    static constexpr float kStatisticsFirstDelay = 10.0f;
    static constexpr float kStatisticsPeriod = 300.0f;

    // The site's origin followed by "/api/v2/channels/".
    std::string BaseUrl;
    // Sent with every request, in this order.
    HttpHeaders headers;

    const KickMessageFilter& Filter() const { return filter_; }

protected:
    void Awake() override;

    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
    void StartStatistics() override;

private:
    Routine ChatReader(std::string name);
    Routine GetStreamViewersDataCR();
    void DisplayMessages(const KickMessageList& list);
    // Folds a channel record's figures in; false when the record cannot be read.
    bool ExtractFollowersAndViewers(const std::string& record, std::string* id = nullptr);
    std::shared_ptr<HttpRequest> Get(const std::string& url);

    HttpClient http_;
    RoutineHandle chatRoutine_, statisticsRoutine_;
    KickMessageFilter filter_;
    int timeoutSeconds_ = 10;
};

}  // namespace halvory
