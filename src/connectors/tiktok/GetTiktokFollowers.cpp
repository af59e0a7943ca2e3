#include "connectors/tiktok/GetTiktokFollowers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "content/Settings.h"
#include "platform/text/Ascii.h"
#include "platform/text/PercentEncode.h"

namespace halvory {
namespace {

using Json = nlohmann::json;

const Json* Field(const Json& doc, std::string_view name) {
    if (!doc.is_object())
        return nullptr;
    for (const auto& [key, value] : doc.items()) {
        if (EqualsIgnoreAsciiCase(key, name))
            return &value;
    }
    return nullptr;
}

std::optional<Json> Object(const std::string& body) {
    Json doc = Json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

bool SuccessOf(const Json& doc) {
    const Json* success = Field(doc, "Success");
    return success != nullptr && success->is_boolean() && success->get<bool>();
}

}  // namespace

GetTiktokFollowers::GetTiktokFollowers() {
    const Settings& s = Settings::Active();
    host_ = s.GetString("tiktok_follower_service_host");
    while (!host_.empty() && host_.back() == '/')
        host_.pop_back();
    std::string site = s.GetString("tiktok_follower_service_site");
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    timeoutSeconds_ = s.GetInt("stream_request_timeout_seconds");
    headers = {
        {"accept", "*/*"},
        {"accept-language", "es-ES,es;q=0.9"},
        {"cache-control", "no-cache"},
        {"origin", site},
        {"pragma", "no-cache"},
        {"priority", "u=1, i"},
        {"referer", site + "/"},
        {"sec-ch-ua", "\"Brave\";v=\"135\", \"Not-A.Brand\";v=\"8\", \"Chromium\";v=\"135\""},
        {"sec-ch-ua-mobile", "?0"},
        {"sec-ch-ua-platform", "\"Windows\""},
        {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-site", "same-site"},
        {"sec-gpc", "1"},
        {"user-agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/135.0.0.0 "
         "Safari/537.36"},
    };
}

std::optional<UserDataResponse> GetTiktokFollowers::ReadUserData(const std::string& body) {
    auto doc = Object(body);
    if (!doc)
        return std::nullopt;
    UserDataResponse out;
    out.Success = SuccessOf(*doc);
    if (const Json* id = Field(*doc, "UserId")) {
        if (id->is_string())
            out.UserId = id->get<std::string>();
        else if (id->is_number_integer() || id->is_number_unsigned())
            out.UserId = id->dump();
    }
    return out;
}

std::optional<UserStatsResponse> GetTiktokFollowers::ReadUserStats(const std::string& body) {
    auto doc = Object(body);
    if (!doc)
        return std::nullopt;
    UserStatsResponse out;
    out.Success = SuccessOf(*doc);
    if (const Json* count = Field(*doc, "FollowerCount"); count != nullptr && count->is_number_integer()) {
        const auto value = count->get<long long>();
        out.FollowerCount =
            static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
    }
    return out;
}

Routine GetTiktokFollowers::GetFollowers(std::string username, Result& result) {
    result = {};
    if (host_.empty()) {
        result.error = "no follower-count service is set (tiktok_follower_service_host)";
        co_return;
    }
    auto get = [this](const std::string& url) {
        auto request = std::make_shared<HttpRequest>("GET", url);
        request->requestHeaders = headers;
        request->totalTimeout = std::chrono::seconds(timeoutSeconds_);
        request->connectTimeout = std::chrono::seconds(std::min(timeoutSeconds_, 5));
        return http_.Send(std::move(request));
    };
    auto data = get(host_ + "/user/data/" + PercentEncode(username));
    co_await data->Wait();
    if (!data->Succeeded()) {
        result.error = data->error.empty() ? "status " + std::to_string(data->status) : data->error;
        co_return;
    }
    auto user = ReadUserData(data->body);
    if (!user || !user->Success) {
        result.error = "Failed to retrieve user data.";
        co_return;
    }
    if (user->UserId.empty()) {
        result.error = "User ID not found in the response.";
        co_return;
    }
    auto stats = get(host_ + "/user/stats/" + PercentEncode(user->UserId));
    co_await stats->Wait();
    if (!stats->Succeeded()) {
        result.error = stats->error.empty() ? "status " + std::to_string(stats->status) : stats->error;
        co_return;
    }
    auto figures = ReadUserStats(stats->body);
    if (!figures || !figures->Success) {
        result.error = "Failed to retrieve user stats.";
        co_return;
    }
    result.followers = figures->FollowerCount;
}

}  // namespace halvory
