// The store on both databases: groups, shared allowances, the schema's versions, the summary.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

#include "ReportStore.h"
#include "ServerProgram.h"
#include "TestPostgres.h"
#include "support/TempDir.h"

namespace halvory::server {
namespace {

StoredReport Report(const std::string& kind, const std::string& device) {
    StoredReport report;
    report.kind = kind;
    report.deviceId = device;
    report.fields = "device_id=" + device;
    return report;
}

StoredReport Score(const std::string& board, const std::string& device, const std::string& name,
                   int64_t minutes) {
    StoredReport report = Report("score_pc", device);
    report.score = StoredReport::Score{board, device, name, "English", minutes, 0};
    return report;
}

// Runs a statement on the database behind `target`, bypassing the store.
void RawExec(const std::string& target, const std::string& sql) {
    if (ReportStore::IsPostgres(target)) {
        PGconn* conn = PQconnectdb(target.c_str());
        PGresult* result = PQexec(conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(target.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
}

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    std::string Fresh(const std::string& file = "server.sqlite") {
        return test::FreshDatabase(GetParam(), (dir / file).string());
    }
    std::unique_ptr<ReportStore> OpenOrFail(const std::string& target) {
        std::string error;
        auto store = ReportStore::Open(target, &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    halvory::test::TempDir dir;
};

TEST_P(StoreTest, AGroupStoresItsReportsLevelsAndScoresTogether) {
    auto store = OpenOrFail(Fresh());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->SchemaVersion(), ReportStore::kSchemaVersion);
    std::vector<StoredReport> reports = {Score("PC", "d1", "Ann", 120), Score("PC", "d2", "Bob", 60),
                                         Score("PC", "d1", "Ann B", 90), Report("level_feedback", "x"),
                                         Report("level_feedback", "y")};
    reports[3].openedLevels = {"01_A", "02_B"};
    reports[3].completedLevels = {"01_A"};
    reports[4].openedLevels = {"01_A"};
    // Text the arrays must carry unchanged.
    reports[4].fields = "quote=\"{a,b}\"\\ NULL";
    std::vector<Write> writes;
    for (const StoredReport& report : reports)
        writes.push_back({"10.0.0.1", &report});
    std::string error;
    ASSERT_TRUE(store->Commit(writes, RateRule{}, &error)) << error;
    // The later score of one device replaces its earlier one, even within a group.
    const std::vector<BoardEntry> board = store->Board("PC", 10);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].username, "Bob");
    EXPECT_EQ(board[1].username, "Ann B");
    EXPECT_EQ(board[1].minutes, 90);
    EXPECT_EQ(store->CountReports("level_feedback"), 2);
    const std::string summary = store->Summary();
    EXPECT_NE(summary.find("01_A  opened 2, completed without hints 1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("02_B  opened 1, completed without hints 0"), std::string::npos) << summary;
}

// Two stores on one database stand for two server processes: an address's allowance is one.
TEST_P(StoreTest, TheAllowanceOfAnAddressIsSharedByEveryProcess) {
    const std::string target = Fresh();
    auto first = OpenOrFail(target);
    auto second = OpenOrFail(target);
    ASSERT_TRUE(first && second);
    const RateRule rule{1.0 / 3600, 5};  // a burst of 5, then one an hour
    StoredReport report = Report("login", "d");
    int allowed = 0, retryAfter = 0;
    for (int group = 0; group < 4; ++group) {
        std::vector<Write> writes(3, Write{"203.0.113.9", &report});
        writes.push_back({"203.0.113.10", nullptr});
        std::string error;
        ASSERT_TRUE((group % 2 ? *second : *first).Commit(writes, rule, &error)) << error;
        for (std::size_t i = 0; i < 3; ++i) {
            allowed += writes[i].allowed;
            if (!writes[i].allowed)
                retryAfter = writes[i].retryAfter;
        }
        EXPECT_TRUE(writes[3].allowed) << "another address has its own allowance";
    }
    EXPECT_EQ(allowed, 5);
    EXPECT_GT(retryAfter, 3000);
    EXPECT_LE(retryAfter, 3600);
    EXPECT_EQ(first->CountReports("login"), 5);
}

TEST_P(StoreTest, ANewerSchemaIsRefusedAndOpeningTwiceChangesNothing) {
    const std::string target = Fresh();
    {
        auto store = OpenOrFail(target);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->Store(Score("PC", "d", "Ann", 5), nullptr));
    }
    auto again = OpenOrFail(target);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Board("PC", 10).size(), 1u);
    again.reset();
    RawExec(target, "UPDATE schema_version SET version = 99");
    std::string error;
    EXPECT_EQ(ReportStore::Open(target, &error), nullptr);
    EXPECT_NE(error.find("schema version 99, newer than this server's"), std::string::npos) << error;
}

// Servers started together migrate one at a time.
TEST_P(StoreTest, ServersStartingTogetherMigrateOnce) {
    const std::string target = Fresh();
    std::vector<std::unique_ptr<ReportStore>> stores(4);
    std::vector<std::string> errors(4);
    std::vector<std::thread> starts;
    for (int i = 0; i < 4; ++i)
        starts.emplace_back([&, i] { stores[i] = ReportStore::Open(target, &errors[i]); });
    for (std::thread& start : starts)
        start.join();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(stores[i], nullptr) << errors[i];
        EXPECT_EQ(stores[i]->SchemaVersion(), ReportStore::kSchemaVersion);
    }
}

// What --summary prints comes from players: a name or an error cannot move the terminal's cursor,
// change its title or turn text around. The address may come from the environment.
TEST_P(StoreTest, TheSummaryProgramShowsControlCharactersEscaped) {
    const std::string target = Fresh();
    {
        auto store = OpenOrFail(target);
        ASSERT_NE(store, nullptr);
        // Written before names were checked as they are now.
        ASSERT_TRUE(store->Store(Score("PC", "d", "Ann\x1b[2J\xe2\x80\xae", 125), nullptr));
        StoredReport error = Report("error", "d");
        error.errorMessage = "boom\r\nfake line\x1b]0;title\x07 C:\\path";
        ASSERT_TRUE(store->Store(error, nullptr));
    }
    const std::string variable = "HALVORY_SERVER_DB=" + target;
    test::ServerProgram summary(dir.Path().string(), {"--summary"}, variable);
    EXPECT_EQ(summary.Wait(), 0) << summary.Errors();
    const std::string text = summary.Output();
    EXPECT_NE(text.find("1. Ann\\x1b[2J\\u202e  2:05h"), std::string::npos) << text;
    EXPECT_NE(text.find("1x  boom\\r\\nfake line\\x1b]0;title\\x07 C:\\\\path"), std::string::npos) << text;
    EXPECT_NE(text.find("score_pc  1"), std::string::npos) << text;
    for (char c : text)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"));

// A file written before the schema had versions is brought up to date, keeping what it holds.
TEST(SqliteStoreTest, AnUnversionedFileIsMigratedInPlace) {
    halvory::test::TempDir dir;
    const std::string file = (dir / "old.sqlite").string();
    RawExec(file,
            "CREATE TABLE scores(board TEXT NOT NULL, device_key TEXT NOT NULL, username TEXT NOT NULL, "
            "minutes INTEGER NOT NULL, hints INTEGER NOT NULL, language TEXT NOT NULL, uploaded_at TEXT NOT "
            "NULL, "
            "PRIMARY KEY(board, device_key));"
            "CREATE TABLE reports(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, day TEXT NOT NULL, received_at "
            "TEXT "
            "NOT NULL, device_id TEXT NOT NULL, error_message TEXT NOT NULL, fields TEXT NOT NULL);"
            "CREATE TABLE level_stats(level_id TEXT PRIMARY KEY, opened INTEGER NOT NULL DEFAULT 0, "
            "completed INTEGER NOT NULL DEFAULT 0);"
            "INSERT INTO scores VALUES('PC', 'd', 'Old', 42, 0, 'English', '2026-01-01 00:00:00');"
            "INSERT INTO reports(kind, day, received_at, device_id, error_message, fields) "
            "VALUES('login', '2026-01-01', '2026-01-01 00:00:00', 'd', '', 'store_id=d');");
    std::string error;
    auto store = ReportStore::Open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->SchemaVersion(), ReportStore::kSchemaVersion);
    ASSERT_EQ(store->Board("PC", 10).size(), 1u);
    EXPECT_EQ(store->Board("PC", 10)[0].username, "Old");
    EXPECT_EQ(store->CountReports("login"), 1);
    StoredReport report = Report("login", "e");
    std::vector<Write> writes = {{"10.0.0.1", &report}};
    EXPECT_TRUE(store->Commit(writes, RateRule{1, 5}, &error)) << error;
    EXPECT_EQ(store->CountReports("login"), 2);
}

TEST(RedactedTargetTest, APasswordNeverReachesALog) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"postgresql://maker:s3cret@db.example/halvory", "postgresql://maker:***@db.example/halvory"},
        {"postgres://maker:p%40ss@db/h?sslmode=require", "postgres://maker:***@db/h?sslmode=require"},
        {"postgresql://maker@db/h?password=s3cret&sslmode=require",
         "postgresql://maker@db/h?password=***&sslmode=require"},
        {"postgresql://db/h", "postgresql://db/h"},
        {"/var/lib/halvory/server.sqlite", "/var/lib/halvory/server.sqlite"},
    };
    for (const auto& [target, shown] : cases)
        EXPECT_EQ(RedactedTarget(target), shown);
}

}  // namespace
}  // namespace halvory::server
