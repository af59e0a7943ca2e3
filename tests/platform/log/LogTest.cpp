#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

TEST(Log, EveryMessageReachesTheEventAndTheFile) {
    test::TempDir dir;
    ASSERT_TRUE(Log::OpenFile(dir / "logs/halvory.log"));
    std::vector<std::pair<LogType, std::string>> seen;
    auto token = Log::OnMessage().Subscribe(
        [&](LogType t, const std::string& m, const std::string&) { seen.emplace_back(t, m); });

    Log::Info(">>> plain");
    Log::Warning("careful");
    Log::Error("NO ENCONTRAMOS EL NIVEL 12");
    Log::Exception(std::runtime_error("boom"), "loading");
    Log::OnMessage().Unsubscribe(token);
    Log::CloseFile();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(LogType::Log, std::string(">>> plain")));
    EXPECT_EQ(seen[2].first, LogType::Error);
    EXPECT_EQ(seen[3], std::make_pair(LogType::Exception, std::string("loading: boom")));

    std::ifstream in(dir / "logs/halvory.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Warning] careful"), std::string::npos);
    EXPECT_NE(text.str().find("[Exception] loading: boom"), std::string::npos);
}

TEST(Log, AHandlerThatLogsDoesNotRecurse) {
    int calls = 0;
    auto token = Log::OnMessage().Subscribe([&](LogType, const std::string&, const std::string&) {
        ++calls;
        Log::Error("from the handler");
    });
    Log::Error("first");
    Log::OnMessage().Unsubscribe(token);
    EXPECT_EQ(calls, 1);
}

TEST(Log, TheFileAndTheFolderItCreatesAreTheOwnersOnly) {
    const mode_t previous = umask(022);
    test::TempDir dir;
    ASSERT_TRUE(Log::OpenFile(dir / "data/halvory/halvory.log"));
    Log::Info("private");
    Log::CloseFile();
    for (const char* path : {"data", "data/halvory", "data/halvory/halvory.log"}) {
        SCOPED_TRACE(path);
        struct stat st {};
        ASSERT_EQ(stat((dir / path).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    umask(previous);
}

TEST(Log, AnUnopenableFileIsReportedNotFatal) {
    EXPECT_FALSE(Log::OpenFile("/proc/halvory-cannot/log.txt"));
    Log::Info("still logging");
}

}  // namespace
}  // namespace halvory
