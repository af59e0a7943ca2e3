/*
 * Checks how a locale or a set of environment variables becomes a language name, that hash and
 * HMAC results match known digests, and how a device id comes from a machine-id file or is else
 * created and stored. The id tests build a new DeviceInfo over the same sources and data folder,
 * so equal ids show what can be derived or read again from disk, not what one object remembers.
 * Their files live in a temporary folder made for the test. The last test swaps the process-wide
 * current instance and has to put it back, because other tests in the process share it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/device/DeviceInfo.h"
#include "platform/device/LocaleLanguage.h"
#include "platform/device/Sha256.h"
#include "platform/prefs/PrefsStore.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so the text is flushed and the file closed before a DeviceInfo reads it.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The size test is needed as well as the search: an empty string has no wrong character and would
// pass the search alone. Upper-case digits and dashes fail.
bool IsLowerHex32(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(LocaleLanguage, NamesTheLanguageOfALocale) {
    // Codeset and modifier are dropped, so pt_PT.UTF-8@euro gives Portuguese, and both separators
    // and either letter case are accepted. Chinese is the one language here where the region or
    // script changes the result: TW and Hant give traditional, CN simplified, and a bare zh stays
    // Chinese.
    const std::pair<const char*, const char*> cases[] = {
        {"es_ES.UTF-8", "Spanish"},
        {"pt_BR", "Portuguese"},
        {"pt_PT.UTF-8@euro", "Portuguese"},
        {"ca_ES", "Catalan"},
        {"fr_CA.utf8", "French"},
        {"it", "Italian"},
        {"EN_us", "English"},
        {"de-AT", "German"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"he_IL", "Hebrew"},
        {"iw", "Hebrew"},
        {"sr_RS@latin", "SerboCroatian"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh_CN.GB2312", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
        {"_ES", "Unknown"},
        {"español", "Unknown"},
    };
    for (const auto& [locale, name] : cases) {
        EXPECT_EQ(LocaleLanguage::FromLocale(locale), name) << locale;
    }
}

TEST(LocaleLanguage, FollowsTheEnvironmentPrecedence) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    };
    // With the three variables set, LC_ALL beats LC_MESSAGES, which beats LANG. An empty LC_ALL
    // counts as unset, so LANG decides. LANGUAGE is a colon-separated list read from the left: in
    // xx:ca_ES:es the unknown xx is skipped and ca_ES wins before es is reached.
    const Case cases[] = {
        {{}, "Unknown"},
        {{{"LANG", "es_ES.UTF-8"}}, "Spanish"},
        {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "French"},
        {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, "Italian"},
        {{{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8"}}, "Portuguese"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "xx:ca_ES:es"}}, "Catalan"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}}, "English"},
        // gettext ignores LANGUAGE under the C locale
        {{{"LANG", "C"}, {"LANGUAGE", "fr"}}, "Unknown"},
        {{{"LANGUAGE", "fr"}}, "Unknown"},
    };
    for (const Case& c : cases) {
        // Answers as getenv does, with null for an unset name and a pointer to an empty string for
        // a name set to nothing, so the rows can tell the two apart. The pointers refer to strings
        // in the case table, which outlives the call.
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(LocaleLanguage::FromEnvironment(lookup), c.expected);
    }
}

TEST(Sha256, MatchesPublishedVectors) {
    EXPECT_EQ(Sha256::Hex(Sha256::Hash("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Hex(Sha256::Hash("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length
    // (56 + 1 + 8 = 65), so the padding spills into a second block.
    EXPECT_EQ(Sha256::Hex(Sha256::Hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks of 64, so the padding takes a whole block of its
    // own.
    EXPECT_EQ(Sha256::Hex(Sha256::Hash(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // A 4-byte key is shorter than the block and is filled up with zeros, the other path from the
    // long key below.
    EXPECT_EQ(Sha256::Hex(Sha256::Hmac("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // a key longer than one block is hashed first
    EXPECT_EQ(Sha256::Hex(Sha256::Hmac(std::string(131, '\xaa'),
                                       "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(DeviceInfo, IdFromTheMachineIdIsStableAndDoesNotShowIt) {
    test::TempDir dir;
    const std::string machine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    WriteFile(dir / "machine-id", machine + "\n");
    WriteFile(dir / "other-machine-id", "0123456789abcdef0123456789abcdef\n");

    DeviceInfo info({dir / "machine-id"}, dir / "data");
    std::string id = info.DeviceId();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_NE(id, machine);
    // The first check repeats the question on one object, the next asks a new object, which has to
    // derive the same id from the file again.
    EXPECT_EQ(info.DeviceId(), id);
    EXPECT_EQ(DeviceInfo({dir / "machine-id"}, dir / "data").DeviceId(), id);
    EXPECT_NE(DeviceInfo({dir / "other-machine-id"}, dir / "data").DeviceId(), id);
    // nothing is written when the machine id serves
    EXPECT_FALSE(fs::exists(dir / "data/device-id"));
}

TEST(DeviceInfo, WithoutAMachineIdAnIdIsMadeOnceAndOutlivesThePreferences) {
    test::TempDir dir;
    const fs::path data = dir / "data";
    WriteFile(dir / "uninitialized-machine-id", "uninitialized\n");
    // Neither source is usable, for different reasons: one file is missing, the other exists but
    // holds a word in place of an id. Being present is therefore not enough for a source to count.
    const std::vector<fs::path> sources = {dir / "missing-machine-id", dir / "uninitialized-machine-id"};

    // The object is gone after this statement, so later objects can get the same id back through
    // the data folder alone.
    std::string id = DeviceInfo(sources, data).DeviceId();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_TRUE(fs::exists(data / "device-id"));

    {
        // the reset pop-up wipes the store, and a player may delete the file too
        PrefsStore store;
        ASSERT_TRUE(store.Open(data / "prefs.sqlite"));
        store.SetInt("PrivacyPolicy", 1);
        ASSERT_TRUE(store.Save());
        // The wipe is saved too, so it has reached the store on disk before the id is asked for
        // again.
        store.DeleteAll();
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(DeviceInfo(sources, data).DeviceId(), id);
    fs::remove(data / "prefs.sqlite");
    EXPECT_EQ(DeviceInfo(sources, data).DeviceId(), id);

    // another install has its own
    test::TempDir elsewhere;
    // Same unusable sources but a fresh folder, so an id built from something both installs share
    // would fail here.
    EXPECT_NE(DeviceInfo(sources, elsewhere.Path()).DeviceId(), id);
}

TEST(DeviceInfo, AGarbledStoredIdIsReplaced) {
    test::TempDir dir;
    // The text is not 32 hex digits, so it has to be treated as if no id were stored.
    WriteFile(dir / "device-id", "not an id at all\n");
    std::string id = DeviceInfo({dir / "none"}, dir.Path()).DeviceId();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    // A second object must find the replacement, which shows it was written back and not merely
    // returned.
    EXPECT_EQ(DeviceInfo({dir / "none"}, dir.Path()).DeviceId(), id);
}

TEST(DeviceInfo, FactsAndTheInstallHook) {
    // This test asks for no device id, so an empty source list and the shared temporary folder
    // will do.
    DeviceInfo info({}, fs::temp_directory_path());
    EXPECT_EQ(info.PlatformName(), "Linux");
    EXPECT_EQ(info.AppVersion(), HALVORY_VERSION);
    EXPECT_FALSE(info.UserName().empty());
    EXPECT_FALSE(info.IsMobile());
    // The keypad answer follows the mobile flag: false at first, true once SetMobile(true) has
    // run.
    EXPECT_FALSE(info.HasSystemKeypad());
    info.SetMobile(true);
    EXPECT_TRUE(info.HasSystemKeypad());
    (void)info.IsReachable();  // depends on the machine; must simply answer

    // Addresses are compared, so this asks for the very same object and not an equal copy.
    EXPECT_EQ(&DeviceInfo::Current(), &DeviceInfo::System());
    DeviceInfo::Install(&info);
    EXPECT_TRUE(DeviceInfo::Current().IsMobile());
    // The installed object is a local of this test. Without this reset, Current would refer to it
    // after it is destroyed.
    DeviceInfo::Install(nullptr);
    EXPECT_EQ(&DeviceInfo::Current(), &DeviceInfo::System());
}

}  // namespace
}  // namespace halvory
