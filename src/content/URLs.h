#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// The maker's server endpoints and the names of their form fields. Shipped enciphered
// (URLsData.inc, written by tools/encipher_urls from tools/urls.tsv) and deciphered once at
// start-up with the local key; until then every property holds its enciphered text.
// Main thread only.
class URLs {
public:
    // Endpoints
    static const std::string& urlUploadMobileScore();
    static const std::string& urlUploadPcScore();
    static const std::string& urlDownloadScore();
    static const std::string& urlDownloadPcScore();
    static const std::string& urlSetNewStream();
    static const std::string& urlSetLevelFeedback();
    static const std::string& urlSetLoginUser();
    static const std::string& urlSetLogError();
    static const std::string& urlSetMirtowSkin();

    // Form field names
    static const std::string& tableNamePost();
    static const std::string& usernamePost();
    static const std::string& deviceLangPost();
    static const std::string& minutesPost();
    static const std::string& startDatePost();
    static const std::string& endDatePost();
    static const std::string& daysPost();
    static const std::string& adsPost();
    static const std::string& firstCodePost();
    static const std::string& hintsPost();
    static const std::string& platformPost();
    static const std::string& twitchNamePost();
    static const std::string& tiktokNamePost();
    static const std::string& twitchFollowersPost();
    static const std::string& twitchViewersPost();
    static const std::string& tiktokViewersPost();
    static const std::string& SingleListPost();
    static const std::string& OpenedLevelsPost();
    static const std::string& CompletedLevelsPost();
    static const std::string& devicePost();
    static const std::string& deviceIdPost();
    static const std::string& streamNamePost();
    static const std::string& gameVersionPost();
    static const std::string& errorTypePost();
    static const std::string& errorMessagePost();
    static const std::string& errorStackTracePost();
    static const std::string& logHistoryPost();
    static const std::string& steamId();
    static const std::string& steamName();
    static const std::string& gameVersion();

    // Every property back to its stored enciphered text.
    static void SetRawValues();
    // SetRawValues, then each property deciphered with `encryptionKey`; so calling it again
    // gives the same table. An empty key is logged and leaves every property empty.
    static void DecryptAllEntries(const std::string& encryptionKey);
    // Kept for the callers of the table's interface; they do nothing.
    static void EncryptAllEntries(const std::string& encryptionKey);
    static void DebugAllEntries();

    // Points every endpoint at another server: the scheme://host[:port] of each endpoint is
    // replaced by `origin` (http or https, a host, an optional port, nothing after it but an
    // optional '/'). Call it after DecryptAllEntries, which starts again from the stored texts.
    // An origin of another shape is logged and ignored (false).
    static bool SetServerOrigin(const std::string& origin);

    // The property names in table order (the encipher tool checks its input against them).
    static const std::vector<std::string_view>& PropertyNames();
    static bool IsEndpoint(std::string_view name);
    // The current value of a property by name; nullptr for an unknown name.
    static const std::string* Find(std::string_view name);
};

}  // namespace halvory
