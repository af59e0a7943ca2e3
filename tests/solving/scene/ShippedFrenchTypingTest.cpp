// Every shipped French answer typed on a physical keyboard, as a French player would: on a
// French layout (accents typed) and on a US one (plain letters only).

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/ContentLoader.h"
#include "content/Level.h"
#include "platform/device/Paths.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/scene/SolvingFixture.h"

namespace halvory::test {
namespace {

// French texts of the shipped level sheet by id.
std::map<std::string, std::string> FrenchTexts() {
    std::ifstream in(Paths::AssetsDir() / "lang/levels.tsv", std::ios::binary);
    std::map<std::string, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        // getline yields no field after a trailing tab, so a row whose last column is empty comes
        // out one field short and is passed over below.
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // Data rows start with a "|" field and have seven fields: the id is the second and the
        // French text the last. Other lines, such as notes or shorter rows, are ignored.
        if (fields.size() == 7 && fields[0] == "|")
            texts[fields[1]] = fields[6];
    }
    return texts;
}

std::vector<std::string> ShippedFrenchAnswers() {
    Log::SetEchoToStderr(false);
    const ContentSet content = ContentLoader::Load(Paths::AssetsDir());
    const auto texts = FrenchTexts();
    // A set, because several levels may share an answer; it also gives a sorted order that is the
    // same on each run.
    std::set<std::string> answers;
    for (const auto& mode : content.records) {
        for (std::size_t p = 0; p < mode->listaPacks.size(); ++p) {
            const NuevoPack& pack = mode->listaPacks[p];
            for (std::size_t i = 0; i < pack.imagenesPack.size(); ++i) {
                // The Level is built just to get its result, the text id that the sheet is keyed
                // by.
                const Level level(0, static_cast<int32_t>(p), static_cast<int32_t>(i), pack.imagenesPack[i]);
                // A level without a French row adds nothing; the minimum count in the test catches
                // a sheet that was not read properly.
                if (auto it = texts.find(level.result); it != texts.end())
                    answers.insert(it->second);
            }
        }
    }
    Log::SetEchoToStderr(true);
    return {answers.begin(), answers.end()};
}

// Works on code points rather than bytes, since an accented letter takes several bytes in UTF-8.
// Each one is replaced by one base letter, so É becomes E and the length in letters stays the
// same.
std::string WithoutAccents(const std::string& text) {
    std::u32string out;
    for (char32_t c : DecodeUtf8(text))
        out.push_back(BaseLetter(c));
    return EncodeUtf8(out);
}

class ShippedFrenchTyping : public SolvingScene {};

TEST_F(ShippedFrenchTyping, EveryLevelIsSolvedOnAFrenchAndOnAUsLayout) {
    const std::vector<std::string> answers = ShippedFrenchAnswers();
    ASSERT_GE(answers.size(), 100u);
    std::size_t accented = 0;
    for (const std::string& answer : answers)
        accented += WithoutAccents(answer) != answer ? 1 : 0;
    // Without accented answers both layouts would type the same text and the second pass would
    // prove nothing.
    ASSERT_GE(accented, 10u) << "the French content has accented answers to try";

    Build(answers);
    struct Layout {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        std::string (*typed)(const std::string&);
    };
    const Layout layouts[] = {
        {"French layout", [](const std::string& a) { return ToLower(a); }},
        {"US layout", [](const std::string& a) { return ToLower(WithoutAccents(a)); }},
    };
    for (const Layout& layout : layouts) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // Names the layout and the answer in a failure, which a bare loop over all answers
            // would not tell.
            SCOPED_TRACE(std::string(layout.name) + ": " + answers[i]);
            // i works for Open because Build made its ids in the order of answers.
            Open(i);
            screen->Type(layout.typed(answers[i]));
            screen->Step();
            EXPECT_TRUE(panel().justSolved) << "placed " << Placed();
        }
    }
}

}  // namespace
}  // namespace halvory::test
