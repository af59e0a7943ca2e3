#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Endpoints.h"
#include "ReportServer.h"
#include "TestPostgres.h"
#include "content/Settings.h"
#include "content/URLs.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace halvory::server {
namespace {

const char* kForm = "application/x-www-form-urlencoded";

// Keep store_id as the first field: the kill test below cuts the id out of the stored text by its
// offset. The id is pasted in without escaping.
std::string Login(const std::string& id) {
    return "store_id=" + id + "&store_name=Ann&version=0.1.0&minutes=12";
}

// The wire carries 100000 minus the minutes played, and the board turns it back: 125 played is
// sent as 99875 and listed as 125. The name is pasted in raw, so callers escape it themselves,
// twice for special characters: "Bob%2520B" becomes "Bob%20B" and then "Bob B".
std::string PcScore(const std::string& id, const std::string& name, int playedMinutes) {
    return "store_id=" + id + "&username=" + name +
           "&language=English&minutes=" + std::to_string(100000 - playedMinutes) + "&hints=0";
}

// "&f1=1&f2=1..." with `count` fields the endpoints do not know.
std::string ExtraFields(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i)
        out += "&f" + std::to_string(i) + "=1";
    return out;
}

// Every case runs on both stores.
class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    ServerTest() {
        ServerOptions options;
        options.port = 0;
        options.db = Fresh("server.sqlite");
        options.ratePerMinute = 0;
        Make(options);
    }

    std::string Fresh(const std::string& file) { return test::FreshDatabase(GetParam(), dir / file); }

    // Tests call this again to swap in a server with other options. The old server is destroyed
    // first, because a plain assignment would build the new one while the old one still runs. The
    // port is known only after Start, so the client has to be rebuilt last.
    void Make(const ServerOptions& options) {
        server.reset();
        server = std::make_unique<ReportServer>(options);
        std::string error;
        EXPECT_TRUE(server->Open(&error)) << error;
        EXPECT_TRUE(server->Start(&error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
    }

    // The result is false when no answer came back at all, so test it before reading status or
    // body.
    httplib::Result Post(const std::string& path, const std::string& body, const char* type = kForm) {
        return client->Post(path.c_str(), body, type);
    }

    // Walks the endpoint table instead of a fixed list of kinds, so a report kind added to the
    // table is counted here too.
    int64_t StoredReports() {
        int64_t total = 0;
        for (const EndpointSpec& e : Endpoints())
            total += server->store().CountReports(std::string(e.kind));
        return total;
    }

    halvory::test::TempDir dir;
    std::unique_ptr<ReportServer> server;
    std::unique_ptr<httplib::Client> client;
};

// The reason is a piece of the expected answer, not the whole text. An empty reason matches any
// body, which leaves just the status to check.
struct BadCase {
    const char* path;
    std::string body;
    const char* type;
    int status;
    const char* reason;
};

TEST_P(ServerTest, BadInputGetsAClearAnswerAndNothingIsStored) {
    const std::string big(200 * 1024, 'x');
    const std::vector<BadCase> cases = {
        {"/halvory/report/login", Login("dev") + "&admin=1", kForm, 400, "unknown field \"admin\""},
        {"/halvory/report/login", "store_id=dev&store_name=Ann&version=1", kForm, 400,
         "missing field minutes"},
        {"/halvory/report/login", "store_id=dev&store_name=Ann&version=1&minutes=12a", kForm, 400,
         "minutes: not a whole number"},
        {"/halvory/report/login", "store_id=dev&store_name=Ann&version=1&minutes=-3", kForm, 400,
         "minutes: outside"},
        {"/halvory/report/login", "store_id=&store_name=Ann&version=1&minutes=3", kForm, 400,
         "store_id: must not be empty"},
        {"/halvory/report/login", "store_id=a%0Ab&store_name=Ann&version=1&minutes=3", kForm, 400,
         "store_id: control characters"},
        {"/halvory/report/login", "store_id=%FF%FE&store_name=Ann&version=1&minutes=3", kForm, 400,
         "store_id: not UTF-8"},
        {"/halvory/report/login", "store_id=" + std::string(129, 'a') + "&store_name=A&version=1&minutes=3",
         kForm, 400, "store_id: longer than 128 bytes"},
        {"/halvory/report/login", Login("dev") + "&store_id=again", kForm, 400, "given twice"},
        // 32 fields are read (and then judged), a 33rd is refused before that.
        {"/halvory/report/login", Login("dev") + ExtraFields(28), kForm, 400, "unknown field \"f1\""},
        {"/halvory/report/login", Login("dev") + ExtraFields(29), kForm, 400, "more than 32 fields"},
        {"/halvory/report/login", "store_id=%G1", kForm, 400, "broken %-escape"},
        {"/halvory/report/login", "store_id", kForm, 400, "without '='"},
        {"/halvory/report/login", Login("dev"), "application/json", 415, "Expected a form"},
        {"/halvory/report/login", "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--x--",
         "multipart/form-data; boundary=x", 415, "not multipart/form-data"},
        {"/halvory/report/login", "minutes=" + big, kForm, 413, ""},
        {"/halvory/report/nothing", Login("dev"), kForm, 404, "Unknown address"},
        {"/halvory/score/upload_pc", PcScore("dev", "A%257CB", 10), kForm, 400,
         "';' and '|' are not allowed"},
        {"/halvory/score/upload_pc", PcScore("dev", "%2520", 10), kForm, 400, "the name is blank"},
        // Right-to-left override and isolates would turn the board row around them.
        {"/halvory/score/upload_pc", PcScore("dev", "Ann%25E2%2580%25AEnnA", 10), kForm, 400,
         "bidirectional control characters"},
        {"/halvory/score/upload_pc", PcScore("dev", "%25E2%2581%25A6Bo%25E2%2581%25A9", 10), kForm, 400,
         "bidirectional control characters"},
        {"/halvory/score/upload_pc", PcScore("dev", "Ann", -5), kForm, 400, "minutes: outside"},
        {"/halvory/score/upload_pc", PcScore("dev", "Ann", -1), kForm, 400, "minutes: outside 0..100000"},
        {"/halvory/report/error",
         "stream_name=&device=Tablet&device_id=d&game_version=1&error_type=Error&error_message=m&error_stack_"
         "trace=&log_history=",
         kForm, 400, "device: expected one of Mobile|PC|Steam"},
        {"/databases/Analytics/SetAllAnalytics.php",
         "game=Halvory&systemLanguage=English&device=PC&deviceId=d&deviceUsername=u&totalPlaytime=1&"
         "gameprogress=0&gameVersion=1&viewers=4",
         kForm, 400, "all together or not at all"},
    };
    for (const BadCase& c : cases) {
        httplib::Result answer = Post(c.path, c.body, c.type);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.body.substr(0, 80);
        EXPECT_NE(answer->body.find(c.reason), std::string::npos) << answer->body;
    }
    EXPECT_EQ(client->Get("/halvory/report/login")->status, 405);
    EXPECT_EQ(StoredReports(), 0);
    EXPECT_EQ(server->BoardText("PC"), "");
}

TEST_P(ServerTest, EveryEndpointTakesWhatTheGameSends) {
    const std::vector<std::pair<const char*, std::string>> good = {
        {"/halvory/report/login", Login("dev")},
        {"/halvory/report/stream",
         "device=PC&device_id=d&twitch_name=ann&twitch_followers=3&twitch_viewers=2&tiktok_name=&tiktok_"
         "viewers=0&"
         "language=English"},
        {"/halvory/report/level_feedback",
         "single_list=01_A%2C02_B&opened_levels=01_A%2C02_B&completed_levels=01_A"},
        {"/halvory/report/error",
         "stream_name=&device=PC&device_id=d&game_version=1&error_type=Exception&error_message=line%0Atwo&"
         "error_stack_trace=at%20x&log_history=LOG%200%3A%20a%20%7C%7C%7C%20"},
        {"/databases/Analytics/SetAllAnalytics.php",
         "game=Halvory&systemLanguage=English&device=PC&deviceId=d&deviceUsername=u&totalPlaytime=1&"
         "gameprogress=0&gameVersion=1&streamingPlatform=Kick&streamId=s&channelName=c&viewers=4&followers="
         "5"},
        {"/halvory/score/upload_mobile",
         "username=Ann&language=English&minutes=99000&start_date=&end_date=2026%2F12%2F25%20-%2010%3A00&days="
         "1&"
         "ads=0&first_code=SinCodigo&hints=0&platform=Linux"},
    };
    for (const auto& [path, body] : good) {
        httplib::Result answer = Post(path, body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << path << ": " << answer->body;
    }
    EXPECT_EQ(StoredReports(), 6);
    EXPECT_EQ(server->BoardText("Mobile"), "Ann|1000;");
    const std::string summary = server->store().Summary();
    EXPECT_NE(summary.find("1x  line\\ntwo"), std::string::npos) << summary;
    EXPECT_NE(summary.find("01_A  opened 1, completed without hints 1"), std::string::npos) << summary;
}

TEST_P(ServerTest, BoardsRankFewestMinutesFirstWithOneEntryPerDevice) {
    for (const std::string& body :
         {PcScore("dev-1", "Ann", 125), PcScore("dev-2", "Bob", 3000), PcScore("dev-3", "Cy", 50),
          PcScore("dev-2", "Bob%2520B", 90), PcScore("dev-4", "Dee", 0)}) {  // the top of the score's range
        ASSERT_EQ(Post("/halvory/score/upload_pc", body)->body, "Score uploaded");
    }
    EXPECT_EQ(server->BoardText("PC"), "Dee|0;Cy|50;Bob B|90;Ann|125;");
    EXPECT_EQ(Post("/halvory/score/list_pc", "table_name=PC&store_id=dev-1")->body,
              "Dee|0;Cy|50;Bob B|90;Ann|125;");
    EXPECT_EQ(Post("/halvory/score/list_mobile", "table_name=Mobile&store_id=dev-1")->body, "");
}

// Two servers on one database, scores arriving at both while boards are read from both: each
// board is whole (ranked, one row per device) and already holds every score confirmed before
// it was asked for, whichever server confirmed it.
TEST_P(ServerTest, BoardsReadConsistentlyWhileScoresArriveAtTwoServers) {
    ServerOptions options = server->options();
    options.port = 0;
    ReportServer other(options);
    std::string error;
    ASSERT_TRUE(other.Open(&error)) << error;
    ASSERT_TRUE(other.Start(&error)) << error;
    const int ports[2] = {server->Port(), other.Port()};
    std::atomic<int> problems{0};
    std::vector<std::thread> players;
    for (int p = 0; p < 6; ++p) {
        players.emplace_back([&, p] {
            const std::string device = "dev-" + std::to_string(p);
            const std::string name = "P" + std::to_string(p);
            for (int round = 0; round < 15; ++round) {
                const int played = 1000 - round * 10 - p;
                httplib::Client upload("127.0.0.1", ports[(p + round) % 2]);
                auto uploaded = upload.Post("/halvory/score/upload_pc", PcScore(device, name, played), kForm);
                if (!uploaded || uploaded->status != 200) {
                    ++problems;
                    continue;
                }
                httplib::Client read("127.0.0.1", ports[(p + round + 1) % 2]);
                auto board = read.Post("/halvory/score/list_pc", "table_name=PC&store_id=" + device, kForm);
                if (!board || board->status != 200) {
                    ++problems;
                    continue;
                }
                std::set<std::string> names;
                int64_t previous = -1, mine = -1;
                std::size_t start = 0;
                for (std::size_t end; (end = board->body.find(';', start)) != std::string::npos;
                     start = end + 1) {
                    const std::string entry = board->body.substr(start, end - start);
                    const std::string who = entry.substr(0, entry.find('|'));
                    const int64_t minutes = std::stoll(entry.substr(entry.find('|') + 1));
                    if (!names.insert(who).second || minutes < previous)
                        ++problems;
                    previous = minutes;
                    if (who == name)
                        mine = minutes;
                }
                // Only this player writes its row, so the board shows the upload just confirmed.
                if (start != board->body.size() || mine != played)
                    ++problems;
            }
        });
    }
    for (std::thread& player : players)
        player.join();
    EXPECT_EQ(problems, 0);
    other.Stop();
}

TEST_P(ServerTest, ABurstOverTheRateLimitIsToldToWait) {
    ServerOptions options;
    options.port = 0;
    options.db = Fresh("limited.sqlite");
    options.ratePerMinute = 60;
    options.burst = 5;
    Make(options);
    int stored = 0, refused = 0;
    std::string retryAfter;
    for (int i = 0; i < 12; ++i) {
        httplib::Result answer = Post("/halvory/report/login", Login("dev-" + std::to_string(i)));
        ASSERT_TRUE(answer);
        if (answer->status == 200) {
            ++stored;
        } else {
            EXPECT_EQ(answer->status, 429);
            retryAfter = answer->get_header_value("Retry-After");
            ++refused;
        }
    }
    EXPECT_GE(stored, 5);
    EXPECT_LE(stored, 6);  // a token may trickle back in during the burst
    EXPECT_EQ(stored + refused, 12);
    EXPECT_EQ(retryAfter, "1");
    EXPECT_EQ(server->store().CountReports("login"), stored);
    // Another address has its own allowance.
    EXPECT_EQ(server->Handle("/halvory/report/login", kForm, Login("x"), "10.1.2.3").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"));

// Guards the contract between game and server: for every address listed here, the endpoint table
// must hold the same field names, in the same order and number, as the game's URLs class. Renaming
// a field on one side alone fails here.
TEST(ServerFieldsTest, TheServerKnowsTheFieldNamesOfTheEndpointTable) {
    Settings settings;
    // Has to run before the table below is built, because the table copies the addresses and keeps
    // pointers to the names.
    URLs::DecryptAllEntries(settings.GetString("local_encryption_key"));
    auto path = [](const std::string& url) { return url.substr(url.find('/', url.find("://") + 3)); };
    const std::vector<std::pair<std::string, std::vector<const std::string*>>> expected = {
        {URLs::urlUploadPcScore(),
         {&URLs::steamId(), &URLs::usernamePost(), &URLs::deviceLangPost(), &URLs::minutesPost(),
          &URLs::hintsPost()}},
        {URLs::urlUploadMobileScore(),
         {&URLs::usernamePost(), &URLs::deviceLangPost(), &URLs::minutesPost(), &URLs::startDatePost(),
          &URLs::endDatePost(), &URLs::daysPost(), &URLs::adsPost(), &URLs::firstCodePost(),
          &URLs::hintsPost(), &URLs::platformPost()}},
        {URLs::urlDownloadScore(), {&URLs::tableNamePost(), &URLs::steamId()}},
        {URLs::urlDownloadPcScore(), {&URLs::tableNamePost(), &URLs::steamId()}},
        {URLs::urlSetNewStream(),
         {&URLs::devicePost(), &URLs::deviceIdPost(), &URLs::twitchNamePost(), &URLs::twitchFollowersPost(),
          &URLs::twitchViewersPost(), &URLs::tiktokNamePost(), &URLs::tiktokViewersPost(),
          &URLs::deviceLangPost()}},
        {URLs::urlSetLevelFeedback(),
         {&URLs::SingleListPost(), &URLs::OpenedLevelsPost(), &URLs::CompletedLevelsPost()}},
        {URLs::urlSetLoginUser(),
         {&URLs::steamId(), &URLs::steamName(), &URLs::gameVersion(), &URLs::minutesPost()}},
        {URLs::urlSetLogError(),
         {&URLs::streamNamePost(), &URLs::devicePost(), &URLs::deviceIdPost(), &URLs::gameVersionPost(),
          &URLs::errorTypePost(), &URLs::errorMessagePost(), &URLs::errorStackTracePost(),
          &URLs::logHistoryPost()}},
    };
    for (const auto& [url, names] : expected) {
        const EndpointSpec* endpoint = FindEndpoint(path(url));
        ASSERT_NE(endpoint, nullptr) << url;
        // Stops the test on a difference in length, since the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(endpoint->fields.size(), names.size()) << url;
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(endpoint->fields[i].name, *names[i]) << url;
    }
    // Comes after the loop, which still reads the names through pointers into URLs.
    URLs::SetRawValues();
}

}  // namespace
}  // namespace halvory::server
