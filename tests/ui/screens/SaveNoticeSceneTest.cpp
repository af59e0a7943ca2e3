/*
 * Drives the save notice through three outcomes of opening the store: failure, a damaged file and
 * a sound one. Each test opens the store before Build(), so the screens start with its status
 * already settled. The checks then compare the banner with the exit pop-up's body, which must
 * still warn of unsaved progress after the banner has gone.
 */
#include <fstream>

#include "ScreensFixture.h"
#include "support/TempDir.h"
#include "ui/popups/ExitPopUp.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBanner = "SaveNotice/Banner";
constexpr const char* kMessage = "SaveNotice/Banner/Message";
constexpr const char* kExitBody = "PopUps/ExitPopUp/PopUp/Window/Body";

class SaveNoticeScene : public ScreensScene {
protected:
    SaveNoticeScene() {
        // {0} takes the reason or the copy's path: "Not saved: {0}." becomes "Not saved: the file
        // cannot be opened."
        extraSheet =
            "|\tSave_NotSaved\tNot saved: {0}.\n"
            "|\tSave_ReasonOther\tthe file cannot be opened\n"
            "|\tSave_Damaged\tDamaged; the copy is at {0}.\n"
            "|\tExit_Body\tLeave? Saved.\n"
            "|\tExit_BodyNotSaved\tLeave? Not saved, it will be lost.\n";
    }

    // Closes the pop-up again, so a test can call this repeatedly and read the text of a new
    // opening each time.
    std::string ExitText() {
        ui().PressExitPopUp();
        std::string text = TextOf(kExitBody);
        ui().exitPopUp->PressClosePopUp();
        return text;
    }

    TempDir dir;
};

TEST_F(SaveNoticeScene, ProgressHeldInMemoryIsToldOnceAndTheFileIsRetriedUntilItWorks) {
    const fs::path file = dir / "prefs.db";
    // A non-empty directory at the file's own path makes Open() fail.
    fs::create_directories(file / "inside");
    ASSERT_FALSE(store.Open(file));
    Build();

    ASSERT_TRUE(Shown(kBanner));
    EXPECT_EQ(TextOf(kMessage), "Not saved: the file cannot be opened.");
    EXPECT_EQ(ExitText(), "Leave? Not saved, it will be lost.");
    screen->Wait(SaveStatusNotice::kShownFor + 1);
    EXPECT_FALSE(Shown(kBanner));

    // Playing on saves again and again: the player is not told a second time.
    Prefs::SetInt("01_DOG", 1);
    EXPECT_FALSE(Prefs::Save());
    screen->Step();
    EXPECT_FALSE(Shown(kBanner));

    // With the directory gone, the next periodic retry can create the file; no further Save() is
    // called here.
    fs::remove_all(file);
    screen->Wait(SaveStatusNotice::kRetryPeriod + 1);
    EXPECT_TRUE(store.Status().persisting);
    EXPECT_EQ(ExitText(), "Leave? Saved.");
    // A second store reads the disk, proving that the value set during the failure was written.
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(reopened.GetInt("01_DOG"), 1);
}

TEST_F(SaveNoticeScene, ADamagedStoreSaysWhereTheDamagedCopyWasKept) {
    const fs::path file = dir / "prefs.db";
    {
        std::ofstream out(file, std::ios::binary);
        // 4096 bytes of 'x' are no valid store, yet Open() succeeds and reports a copy.
        out << std::string(4096, 'x');
    }
    ASSERT_TRUE(store.Open(file));
    const fs::path copy = store.Status().damagedCopy;
    ASSERT_FALSE(copy.empty());
    Build();

    ASSERT_TRUE(Shown(kBanner));
    EXPECT_EQ(TextOf(kMessage), "Damaged; the copy is at " + copy.string() + ".");
    EXPECT_EQ(ExitText(), "Leave? Saved.");
    // Pressing the banner dismisses it without waiting for kShownFor.
    ASSERT_TRUE(screen->ClickPath(kBanner));
    EXPECT_FALSE(Shown(kBanner));
}

TEST_F(SaveNoticeScene, ASoundStoreShowsNoNotice) {
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    Build();
    EXPECT_FALSE(Shown(kBanner));
    EXPECT_EQ(ExitText(), "Leave? Saved.");
}

}  // namespace
}  // namespace halvory::test
