/*
 * Checks which addresses may be passed to the desktop's opener and how that program is started.
 * The fixture replaces the process start with a recorder that keeps each argument list and returns
 * a chosen result, so its tests run no program. The process test uses the real start with a script
 * of the same name placed first on PATH. The replacement is static state in Opener, so it has to
 * be taken out after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Opener.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The function captures the fixture, so TearDown must remove it before the fixture is
        // destroyed. Otherwise a later Open would write into a dead object.
        Opener::SetSpawn([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return spawnResult;
        });
    }
    void TearDown() override { Opener::SetSpawn(nullptr); }

    std::vector<std::vector<std::string>> spawned;
    bool spawnResult = true;
};

TEST_F(OpenerTest, RefusesAnythingButWebAndMailAddresses) {
    // The list covers other schemes, shell marks after a good address, a leading dash that a
    // program could read as an option, control characters, and a scheme with no host or recipient
    // behind it.
    const char* refused[] = {
        "file:///etc/passwd",
        "; rm -rf ~",
        "http://example.com; rm -rf ~",
        "https://example.com/$(reboot)\n",
        "$(reboot)",
        "`id`",
        "-http://example.com",
        "--help",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "http://",
        "https:///etc/passwd",
        "mailto:",
        "",
        "http://exa\tmple.com",
    };
    for (const char* address : refused) {
        EXPECT_FALSE(Opener::IsAllowed(address)) << address;
        EXPECT_FALSE(Opener::Open(address)) << address;
    }
    EXPECT_TRUE(spawned.empty());
    // At 9020 characters this address is well formed, so its length is the reason for the refusal.
    EXPECT_FALSE(Opener::IsAllowed(std::string("https://example.com/") + std::string(9000, 'a')));
}

TEST_F(OpenerTest, PassesTheAddressAsOneArgument) {
    const char* allowed[] = {
        "http://127.0.0.1:8765/privacypolicy",
        "HTTPS://example.com/a?b=c&d='e'",
        "mailto:team@example.com?subject=Nivel%2012&body=%3B%20rm",
    };
    for (const char* address : allowed) {
        EXPECT_TRUE(Opener::Open(address)) << address;
    }
    // Stops the test on a wrong count, since the loop below uses the same index on the array of
    // three addresses.
    ASSERT_EQ(spawned.size(), 3u);
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        // Quotes, ampersands and percent codes arrive unchanged in a single argument, and the
        // upper-case scheme is accepted and kept as typed.
        EXPECT_EQ(spawned[i], (std::vector<std::string>{"xdg-open", allowed[i]}));
    }
    EXPECT_EQ(Opener::Command("https://x.org"), (std::vector<std::string>{"xdg-open", "https://x.org"}));
}

// The real start, with a stand-in opener first on PATH that lists what its files are.
TEST(OpenerProcess, TheOpenerInheritsNoFileOfTheGame) {
    test::TempDir dir;
    const std::filesystem::path listing = dir / "fds.txt";
    {
        // The inner block closes the file before it is run. Linux refuses to execute a file that
        // is still open for writing, and the text might not be written out yet.
        std::ofstream script(dir / "xdg-open");
        // Lists the targets of the shell's own open descriptors. The list is written under another
        // name and then renamed, so the wait below never finds a half-written file.
        script << "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > '" << listing.string()
               << ".part'\nmv '" << listing.string() << ".part' '" << listing.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because the pointer from getenv may no longer hold after setenv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.Path().string() + ":" + oldPath).c_str(), 1);
    int inherited[2];  // as a socket or a store file would be, without close-on-exec
    ASSERT_EQ(pipe(inherited), 0);
    struct stat info {};
    fstat(inherited[0], &info);
    // Linux shows a pipe's descriptor link as its inode number: inode 4711 reads "pipe:[4711]".
    const std::string pipeName = "pipe:[" + std::to_string(info.st_ino) + "]";

    EXPECT_TRUE(Opener::Open("https://example.com/"));
    // The script runs as a separate process, so its result is polled for, up to about 30 seconds.
    for (int i = 0; i < 3000 && !std::filesystem::exists(listing); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("PATH", oldPath.c_str(), 1);
    close(inherited[0]);
    close(inherited[1]);
    std::ifstream in(listing);
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);)
        files.push_back(line);
    // An empty list would also hold no pipe, and the count below would pass without proving
    // anything.
    ASSERT_FALSE(files.empty()) << "the stand-in opener did not run";
    EXPECT_EQ(std::count(files.begin(), files.end(), pipeName), 0) << "the game's pipe reached the opener";
}

TEST_F(OpenerTest, AFailedStartIsReported) {
    spawnResult = false;
    EXPECT_FALSE(Opener::Open("https://example.com"));
}

}  // namespace
}  // namespace halvory
