#include <gtest/gtest.h>

#include <string>

#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/LocalNames.h"

namespace halvory {
namespace {

TEST(LocalNames, ScrubTakesOutTheHomeFolderAndTheLoginAsAWord) {
    struct Case {
        const char* text;
        const char* home;
        const char* login;
        const char* want;
    };
    const Case cases[] = {
        {"cannot read /home/ana/.config/halvory/halvory.toml", "/home/ana", "ana",
         "cannot read ~/.config/halvory/halvory.toml"},
        {"data in /home/ana/.local/share/halvory; user ana", "/home/ana/", "ana",
         "data in ~/.local/share/halvory; user <user>"},
        // Inside another word the login stays: "banana" is no one's name.
        {"banana ana, anas ana", "/home/ana", "ana", "banana <user>, anas <user>"},
        {"root: /root/x and /rooted", "/root", "root", "<user>: ~/x and /rooted"},
        // A home of "/" holds no login, and an unknown login replaces nothing.
        {"/etc/halvory /var", "/", "", "/etc/halvory /var"},
        {"", "/home/ana", "ana", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocalNames::Scrub(c.text, c.home, c.login), c.want);
    }
}

TEST(LocalNames, UserTagTellsPlayersApartWithoutTheLogin) {
    FixedDeviceInfo a("device-a"), b("device-b");
    a.user = b.user = "ana";
    const std::string tag = LocalNames::UserTag(a);
    EXPECT_EQ(tag.size(), 32u);
    EXPECT_EQ(tag.find("ana"), std::string::npos);
    EXPECT_EQ(tag, LocalNames::UserTag(a));
    EXPECT_NE(tag, LocalNames::UserTag(b));  // the same login on another device
    a.user = "bea";
    EXPECT_NE(tag, LocalNames::UserTag(a));  // another login on the same device
}

}  // namespace
}  // namespace halvory
