#pragma once

#include <optional>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/runtime/Routine.h"

namespace halvory {

struct UserDataResponse {
    bool Success = false;
    std::string UserId;
};

struct UserStatsResponse {
    bool Success = false;
    int FollowerCount = 0;
};

// Asks the outside follower-count service for a TikTok account's followers: the user's id
// first, then its figures. The service's host and site root are settings; with no host set
// every lookup fails at once.
class GetTiktokFollowers {
public:
    struct Result {
        std::optional<int> followers;
        std::string error;  // why the lookup failed
    };

    GetTiktokFollowers();

    // Runs as a child routine: `co_await followers.GetFollowers(name, result)`.
    Routine GetFollowers(std::string username, Result& result);

    void CancelAll() { http_.CancelAll(); }

    // The service's answers; keys are matched without regard to case. None when unreadable.
    static std::optional<UserDataResponse> ReadUserData(const std::string& body);
    static std::optional<UserStatsResponse> ReadUserStats(const std::string& body);

    HttpHeaders headers;

private:
    HttpClient http_;
    std::string host_;
    int timeoutSeconds_ = 10;
};

}  // namespace halvory
