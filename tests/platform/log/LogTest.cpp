/*
 * Checks the two destinations of a log message, the event that listeners subscribe to and the file
 * on disk, and the limits placed on the file: private permissions, summaries of repeated messages
 * and a bounded size. Log is static, so its file, listeners and size limit are shared by the whole
 * process. The tests therefore unsubscribe, close the file and reset the limit before they end,
 * and they close the file before reading it back.
 */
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
    // The logs folder does not exist yet; opening the file has to create it.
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
    // The context and the exception's own text are joined, so "loading" and "boom" become
    // "loading: boom".
    EXPECT_EQ(seen[3], std::make_pair(LogType::Exception, std::string("loading: boom")));

    std::ifstream in(dir / "logs/halvory.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Warning] careful"), std::string::npos);
    EXPECT_NE(text.str().find("[Exception] loading: boom"), std::string::npos);
}

TEST(Log, AHandlerThatLogsDoesNotRecurse) {
    int calls = 0;
    // The handler logs from inside the event, which would call it again without end if nested
    // messages were delivered to it. One call for one outside message shows they are not.
    auto token = Log::OnMessage().Subscribe([&](LogType, const std::string&, const std::string&) {
        ++calls;
        Log::Error("from the handler");
    });
    Log::Error("first");
    Log::OnMessage().Unsubscribe(token);
    EXPECT_EQ(calls, 1);
}

TEST(Log, TheFileAndTheFolderItCreatesAreTheOwnersOnly) {
    // With this mask, default modes would give folders 0755 and files 0644, leaving bits 055 and
    // 044 for others. The check below can pass only if tighter modes are asked for explicitly.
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
    // The mask belongs to the whole process, so the old one is put back for later tests.
    umask(previous);
}

std::vector<std::string> FileLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Counts lines and not occurrences: a line that holds the text twice adds one.
std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    std::size_t n = 0;
    for (const std::string& line : lines)
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// A flood of one message (say, a missing picture for every level of a large content set)
// costs a few lines, not a line each: the first ones in full, then how many more there were.
TEST(Log, RepeatsOfOneMessageAreSummarised) {
    test::TempDir dir;
    ASSERT_TRUE(Log::OpenFile(dir / "halvory.log"));
    int heard = 0;
    Subscription listen(Log::OnMessage(), [&](LogType, const std::string&, const std::string&) { ++heard; });
    for (int i = 0; i < 10000; ++i) {
        // The messages differ in their numbers alone: 1234 gives packs[12].pictures[34] and
        // 1234.png. They must still count as repeats of one message.
        Log::Warning("content.json: gamemodes[0].packs[" + std::to_string(i / 100) + "].pictures[" +
                     std::to_string(i % 100) + "]: missing file /assets/pictures/" + std::to_string(i) +
                     ".png; the level keeps its place");
    }
    Log::Info("loading done");
    Log::Error("prefs: cannot save");
    Log::CloseFile();

    const auto lines = FileLines(dir / "halvory.log");
    // Three messages in full and one summary, which quotes the text as well, make the 4 matches,
    // and 10000 - 3 = 9997 are summed up. The two later messages bring the total to 6 lines.
    EXPECT_LE(lines.size(), 6u);
    EXPECT_EQ(CountContaining(lines, "missing file /assets/pictures/"), 4u);
    EXPECT_EQ(CountContaining(lines, "and 9997 more like it"), 1u);
    EXPECT_EQ(CountContaining(lines, "loading done"), 1u);
    EXPECT_EQ(CountContaining(lines, "prefs: cannot save"), 1u);
    // Listeners (error reports, the on-screen log) still hear every message.
    EXPECT_EQ(heard, 10002);
}

TEST(Log, TheFileIsBoundedAndThePreviousOneIsKept) {
    test::TempDir dir;
    const auto file = dir / "halvory.log";
    Log::SetFileSizeLimit(4096);
    ASSERT_TRUE(Log::OpenFile(file));
    // Lines of different shapes, so none is summarised.
    std::string word = "a";
    for (int i = 0; i < 300; ++i) {
        // Steps the last letter and appends a new one after z: y, z, za, zb, up to zz, then zza.
        // Letters are used because messages that differ only in digits would be summarised.
        word = word.back() == 'z' ? word + "a" : word.substr(0, word.size() - 1) + char(word.back() + 1);
        // 300 lines of at least 47 characters exceed 14000 bytes, more than three times the limit,
        // so the file has to be replaced more than once.
        Log::Info("line " + word + " " + std::string(40, 'x'));
    }
    Log::CloseFile();
    // The limit is process-wide and would otherwise carry over into later tests.
    Log::SetFileSizeLimit(0);

    // The 200 spare bytes let the line that crosses the limit be written whole.
    EXPECT_LE(std::filesystem::file_size(file), 4096u + 200u);
    const auto previous = std::filesystem::path(file.string() + ".1");
    ASSERT_TRUE(std::filesystem::exists(previous));
    EXPECT_LE(std::filesystem::file_size(previous), 4096u + 200u);
    // The loop leaves the last word in place. The blank after it keeps "line z " from matching
    // "line za ".
    EXPECT_EQ(CountContaining(FileLines(file), "line " + word + " "), 1u) << "the newest line is in the file";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    // The current file and one predecessor remain; older ones must be gone.
    EXPECT_EQ(files, 2u);
}

TEST(Log, AnUnopenableFileIsReportedNotFatal) {
    // Folders cannot be created in /proc, not even by root, so this fails whoever runs the test.
    EXPECT_FALSE(Log::OpenFile("/proc/halvory-cannot/log.txt"));
    Log::Info("still logging");
}

}  // namespace
}  // namespace halvory
