#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/URLs.h"
#include "platform/log/Log.h"

namespace halvory {
namespace {

// The default local key of the settings table.
const std::string kLocalKey = "HalvoryLocalKey2026";

std::map<std::string, std::string> ReadPlainTable() {
    std::map<std::string, std::string> table;
    std::ifstream in(HALVORY_URLS_TSV);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            table[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return table;
}

std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> values;
    for (std::string_view name : URLs::PropertyNames())
        values[std::string(name)] = *URLs::Find(name);
    return values;
}

class QuietLog : public testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override {
        Log::SetEchoToStderr(true);
        URLs::SetRawValues();
    }
};

using URLsTable = QuietLog;

TEST_F(URLsTable, DefaultKeyGivesThePlainTable) {
    const auto plain = ReadPlainTable();
    ASSERT_EQ(plain.size(), URLs::PropertyNames().size());
    URLs::DecryptAllEntries(kLocalKey);
    EXPECT_EQ(Snapshot(), plain);
    // A few getters by name, as Parts of the game read them.
    EXPECT_EQ(URLs::urlUploadPcScore(), plain.at("urlUploadPcScore"));
    EXPECT_EQ(URLs::SingleListPost(), plain.at("SingleListPost"));
    EXPECT_EQ(URLs::gameVersion(), plain.at("gameVersion"));
    EXPECT_EQ(URLs::urlSetMirtowSkin(), plain.at("urlSetMirtowSkin"));
}

TEST_F(URLsTable, DecipheringTwiceGivesTheSameTable) {
    URLs::DecryptAllEntries(kLocalKey);
    const auto once = Snapshot();
    URLs::DecryptAllEntries(kLocalKey);
    EXPECT_EQ(Snapshot(), once);
}

TEST_F(URLsTable, StoredTextsUntilDeciphered) {
    URLs::SetRawValues();
    const auto plain = ReadPlainTable();
    for (std::string_view name : URLs::PropertyNames()) {
        EXPECT_NE(*URLs::Find(name), plain.at(std::string(name))) << name;
        EXPECT_FALSE(URLs::Find(name)->empty()) << name;
    }
    URLs::EncryptAllEntries(kLocalKey);  // does nothing
    URLs::DebugAllEntries();
    URLs::DecryptAllEntries(kLocalKey);
    EXPECT_EQ(Snapshot(), plain);
    EXPECT_EQ(URLs::Find("noSuchProperty"), nullptr);
}

TEST_F(URLsTable, WrongOrEmptyKeyGivesUnusableValuesWithoutCrashing) {
    const auto plain = ReadPlainTable();
    URLs::DecryptAllEntries("wrong key");
    for (std::string_view name : URLs::PropertyNames())
        EXPECT_NE(*URLs::Find(name), plain.at(std::string(name)));
    URLs::DecryptAllEntries("");
    for (std::string_view name : URLs::PropertyNames())
        EXPECT_EQ(*URLs::Find(name), "");
    URLs::DecryptAllEntries(kLocalKey);  // a good key afterwards still works
    EXPECT_EQ(Snapshot(), plain);
}

TEST_F(URLsTable, SetServerOriginRewritesEveryEndpoint) {
    URLs::DecryptAllEntries(kLocalKey);
    const auto plain = ReadPlainTable();
    ASSERT_TRUE(URLs::SetServerOrigin("http://localhost:40123"));
    for (std::string_view name : URLs::PropertyNames()) {
        const std::string key(name);
        const std::string& value = *URLs::Find(name);
        if (URLs::IsEndpoint(name)) {
            const std::string& before = plain.at(key);
            const std::string path = before.substr(before.find('/', before.find("://") + 3));
            EXPECT_EQ(value, "http://localhost:40123" + path) << name;
        } else {
            EXPECT_EQ(value, plain.at(key)) << name;  // field names stay
        }
    }
    EXPECT_TRUE(URLs::SetServerOrigin("https://scores.example.org/"));
    EXPECT_EQ(URLs::urlSetLogError(), "https://scores.example.org/halvory/report/error");
    EXPECT_TRUE(URLs::SetServerOrigin("http://[::1]:8080"));
    EXPECT_EQ(URLs::urlDownloadScore(), "http://[::1]:8080/halvory/score/list_mobile");

    const char* rejected[] = {
        "",
        "localhost:8080",
        "ftp://host",
        "http://",
        "http://host/path",
        "http://host:0",
        "http://host:65536",
        "http://host:80a",
        "http://user@host",
        "http://host?x=1",
        "http://ho st",
        "http://[zz]:1",
        "javascript:alert(1)",
    };
    const std::string kept = URLs::urlDownloadScore();
    for (const char* origin : rejected) {
        EXPECT_FALSE(URLs::SetServerOrigin(origin)) << origin;
        EXPECT_EQ(URLs::urlDownloadScore(), kept) << origin;
    }
    // Deciphering again starts from the stored texts, origin and all.
    URLs::DecryptAllEntries(kLocalKey);
    EXPECT_EQ(Snapshot(), plain);
}

TEST_F(URLsTable, ACredentialInARejectedOriginStaysOutOfTheLog) {
    std::vector<std::string> lines;
    auto token = Log::OnMessage().Subscribe(
        [&](LogType, const std::string& message, const std::string&) { lines.push_back(message); });
    for (const char* origin : {"https://maker:pa55word@scores.example.org", "http://token@host:81/",
                               "https://maker:pa55word@[::1]:8080"}) {
        SCOPED_TRACE(origin);
        lines.clear();
        EXPECT_FALSE(URLs::SetServerOrigin(origin));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find("pa55word"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("token@"), std::string::npos) << lines[0];
        // The host is still named, so the player can tell which setting is wrong.
        EXPECT_NE(lines[0].find("://"), std::string::npos) << lines[0];
    }
    Log::OnMessage().Unsubscribe(token);
}

}  // namespace
}  // namespace halvory
