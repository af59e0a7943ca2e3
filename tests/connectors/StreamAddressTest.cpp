/*
 * Checks how typed or pasted text becomes a platform and a channel, how that result is written
 * back as a short address, and how the URL splitter underneath treats escapes, hosts and ports.
 * The first two tests run tables of inputs through one call per row, and the last takes a single
 * URL apart. Nothing here needs a scene, settings or a network.
 */
#include <gtest/gtest.h>

#include <string>

#include "connectors/StreamAddress.h"
#include "connectors/StreamManager.h"
#include "platform/net/UrlParts.h"

namespace halvory::test {
namespace {

using SP = StreamingPlatform;
using Problem = StreamTarget::Problem;

// One row: the text, the platform and channel expected from it, and the problem. Rows that leave
// the problem out expect a usable address.
struct AddressCase {
    std::string typed;
    SP platform;
    std::string channel;
    Problem problem = Problem::None;
};

// Twitch, Kick and TikTok names are expected in lower case, while YouTube ids and handles keep
// theirs, because there the case is part of the id. A rejected name may still be returned for
// display: "abc def" comes back whole with InvalidChannel. A path that names no channel, such as
// twitch.tv/videos/12345, gives an empty one.
TEST(StreamAddress, ReadsTheFormsStreamersTypeAndPaste) {
    const StreamAddress::Markers m;
    // Far longer than a channel name can be, so it must be refused both bare and inside an
    // address, and still be returned uncut.
    const std::string longName(5000, 'x');
    const AddressCase cases[] = {
        // Bare names: the platform the caller gives (Twitch here).
        {"somechannel", SP::Twitch, "somechannel"},
        {"  SomeChannel  ", SP::Twitch, "somechannel"},
        {"\"SomeChannel\"", SP::Twitch, "somechannel"},
        {"\u201Csome_channel\u201D", SP::Twitch, "some_channel"},
        {"abc def", SP::Twitch, "abc def", Problem::InvalidChannel},
        {"#a,#b", SP::Twitch, "#a,#b", Problem::InvalidChannel},
        {longName, SP::Twitch, longName, Problem::InvalidChannel},
        {"", SP::None, "", Problem::Empty},
        {"  \"\"  ", SP::None, "", Problem::Empty},
        // Twitch addresses.
        {"twitch.tv/Name", SP::Twitch, "name"},
        {"https://www.twitch.tv/Name/", SP::Twitch, "name"},
        {"https://m.twitch.tv/name", SP::Twitch, "name"},
        {"HTTPS://WWW.TWITCH.TV/NAME", SP::Twitch, "name"},
        {"https://www.twitch.tv/SomeName/videos?filter=all", SP::Twitch, "somename"},
        {"twitch.tv/name?referrer=raid#chat", SP::Twitch, "name"},
        {"https://www.twitch.tv/popout/Name/chat?popout=", SP::Twitch, "name"},
        {"https://www.twitch.tv/moderator/name", SP::Twitch, "name"},
        {"https://player.twitch.tv/?channel=Name&parent=x", SP::Twitch, "name"},
        {"https://www.twitch.com/SomeName", SP::Twitch, "somename"},
        {" 'twitch.tv/name' ", SP::Twitch, "name"},
        {"<https://twitch.tv/name>", SP::Twitch, "name"},
        {"twitch.tv/", SP::Twitch, "", Problem::InvalidChannel},
        {"twitch.tv/#a,#b", SP::Twitch, "", Problem::InvalidChannel},
        {"twitch.tv/abc def", SP::Twitch, "abc def", Problem::InvalidChannel},
        {"twitch.tv/videos/12345", SP::Twitch, "", Problem::InvalidChannel},
        {"twitch.tv/" + longName, SP::Twitch, longName, Problem::InvalidChannel},
        // Look-alike hosts are not the platform.
        {"nottwitch.tv/name", SP::None, "", Problem::UnknownPlatform},
        {"twitch.tv.example.com/name", SP::None, "", Problem::UnknownPlatform},
        {"example.com/name", SP::None, "", Problem::UnknownPlatform},
        // YouTube: a video, or a channel whose live video is looked up.
        {"https://www.youtube.com/watch?v=AbC_12-xYz&t=10s", SP::Youtube, "AbC_12-xYz"},
        {"https://youtube.com/live/AbC_12-xYz?feature=share", SP::Youtube, "AbC_12-xYz"},
        {"https://youtu.be/AbC_12-xYz", SP::Youtube, "AbC_12-xYz"},
        {"youtu.be/AbC_12-xYz?si=Xy", SP::Youtube, "AbC_12-xYz"},
        {"https://m.youtube.com/watch?v=AbC_12-xYz", SP::Youtube, "AbC_12-xYz"},
        {"https://www.youtube.com/live_chat?is_popout=1&v=AbC_12-xYz", SP::Youtube, "AbC_12-xYz"},
        {"https://www.youtube.com/shorts/AbC_12-xYz", SP::Youtube, "AbC_12-xYz"},
        {"https://www.youtube.com/@Some.Handle-1/live", SP::Youtube, "@Some.Handle-1"},
        {"youtube.com/@handle", SP::Youtube, "@handle"},
        {"https://m.youtube.com/@handle/live", SP::Youtube, "@handle"},
        {"https://www.youtube.com/channel/UCabcdEFGH_ijklmnop-1234/live", SP::Youtube,
         "channel/UCabcdEFGH_ijklmnop-1234"},
        {"youtube.com/@a", SP::Youtube, "@a", Problem::InvalidChannel},
        {"youtube.com/@bad%20handle/live", SP::Youtube, "@bad handle", Problem::InvalidChannel},
        {"youtube.com/live/", SP::Youtube, "", Problem::InvalidChannel},
        {"youtube.com/feed/trending", SP::Youtube, "", Problem::InvalidChannel},
        // Kick.
        {"https://kick.com/SomeOne?ref=x", SP::Kick, "someone"},
        {"https://kick.com/some-one_2", SP::Kick, "some-one_2"},
        {"https://kick.com/popout/SomeOne/chat", SP::Kick, "someone"},
        {"https://www.kick.com/someone", SP::Kick, "someone"},
        {"kick.com/categories/games", SP::Kick, "", Problem::InvalidChannel},
        {"kick.com/some.one", SP::Kick, "some.one", Problem::InvalidChannel},
        // TikTok.
        {"https://www.tiktok.com/@MixedUser/live", SP::Tiktok, "mixeduser"},
        {"https://m.tiktok.com/@mixed.user_1", SP::Tiktok, "mixed.user_1"},
        {"tiktok.com/@", SP::Tiktok, "", Problem::InvalidChannel},
        {"tiktok.com/@far_too_long_for_a_tiktok_id", SP::Tiktok, "far_too_long_for_a_tiktok_id",
         Problem::InvalidChannel},
    };
    for (const AddressCase& c : cases) {
        // The last argument matters only for bare names. Rows with a host must yield that host's
        // platform or None, even though Twitch is passed each time.
        const StreamTarget got = StreamAddress::Read(c.typed, m, SP::Twitch);
        // Only the first 60 characters label a failure, which keeps the 5000-character rows from
        // flooding the output.
        EXPECT_EQ(got.problem, c.problem) << c.typed.substr(0, 60);
        EXPECT_EQ(got.platform, c.platform) << c.typed.substr(0, 60);
        EXPECT_EQ(got.channel, c.channel) << c.typed.substr(0, 60);
    }
}

// Follows the text one step further, to the short address the hub is given. "SomeName" becomes
// twitch.tv/somename or kick.com/somename depending on the platform passed in, whereas a full
// YouTube address stays on YouTube although Twitch is passed.
TEST(StreamAddress, ShortAddressesAndBareNamesOnTheChosenPlatform) {
    const StreamManager::SiteMarkers m;
    const struct {
        const char* typed;
        // The platform that a name without a host belongs to.
        SP bare;
        const char* shortAddress;
    } cases[] = {
        {"https://www.Twitch.tv/SomeName/videos?filter=all", SP::Twitch, "twitch.tv/somename"},
        {"SomeName", SP::Twitch, "twitch.tv/somename"},
        {"SomeName", SP::Kick, "kick.com/somename"},
        {"@SomeName", SP::Tiktok, "tiktok.com/@somename"},
        {"AbC_12", SP::Youtube, "youtube.com/watch?v=AbC_12"},
        {"https://youtube.com/live/AbC?x=1", SP::Twitch, "youtube.com/watch?v=AbC"},
        {"https://m.youtube.com/@Handle/live?x=1", SP::Twitch, "youtube.com/@Handle/live"},
        {"youtube.com/channel/UCx1/live", SP::Twitch, "youtube.com/channel/UCx1/live"},
        // Nothing usable: the text comes back as typed, without blanks and quotes.
        {"  \"Some Thing\" ", SP::Twitch, "Some Thing"},
        {"example.com/X", SP::Twitch, "example.com/X"},
    };
    // The result can be parsed again: a YouTube video gets its watch?v= form and a handle keeps
    // its /live ending, both of which the reader accepts in the table above.
    for (const auto& c : cases)
        EXPECT_EQ(StreamManager::ParseUrlToDefaults(c.typed, m, c.bare), c.shortAddress) << c.typed;
    // Blanks around a platform name are ignored.
    EXPECT_EQ(StreamAddress::PlatformNamed(" kick "), SP::Kick);
    // "Any" is no platform a name can stand on, so it reads as None.
    EXPECT_EQ(StreamAddress::PlatformNamed("Any"), SP::None);
}

// The input mixes upper case, escapes, a doubled slash, a query and a fragment, so each
// expectation below pins one rule of the splitter.
TEST(UrlParts, CurlSplitsAndDecodes) {
    const auto url = ParseUrl("WWW.Twitch.TV/a%20b//c?x=1&channel=N%41me#frag");
    ASSERT_TRUE(url);
    // The input has no scheme, and https is assumed.
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "www.twitch.tv");
    // "/a%20b//c" gives two segments: %20 decodes to a blank, and the empty piece between the two
    // slashes is dropped.
    EXPECT_EQ(url->Segments(), (std::vector<std::string>{"a b", "c"}));
    // %41 is the letter A, so N%41me reads NAme. Unlike the host, a query value keeps its case.
    EXPECT_EQ(url->QueryValue("channel"), "NAme");
    // A missing key reads as an empty string, so callers cannot tell it from a key with no value.
    EXPECT_EQ(url->QueryValue("missing"), "");
    EXPECT_EQ(url->fragment, "frag");
    EXPECT_TRUE(url->OnDomain("twitch.tv"));
    // The host does end in the letters "witch.tv", but a domain has to match from the start of a
    // label. This is what keeps nottwitch.tv from passing as Twitch.
    EXPECT_FALSE(url->OnDomain("witch.tv"));
    // A scheme without a host is no URL.
    EXPECT_FALSE(ParseUrl("https://"));
    // Ports end at 65535, so 99999 fails the whole parse.
    EXPECT_FALSE(ParseUrl("http://host:99999/x"));
}

}  // namespace
}  // namespace halvory::test
