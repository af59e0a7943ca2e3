// libFuzzer entry for the localisation sheets: tab-separated text edited by translators.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/IDeviceInfo.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Scene.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "ui/lang/LanguageManager.h"

namespace {

using halvory::LanguageManager;
using halvory::Languages;

// A manager built from `sheets` in a scene of its own, the way the game starts it.
class Built {
public:
    explicit Built(std::vector<std::string> sheets) {
        halvory::Prefs::DeleteAll();
        halvory::DeviceInfo::Install(&device_);
        manager = scene_.CreateNode("LanguageManager")
                      ->AddComponent<LanguageManager>(LanguageManager::SheetsFromTexts(std::move(sheets)));
    }
    ~Built() { halvory::DeviceInfo::Install(nullptr); }

    LanguageManager* manager = nullptr;
    bool threw = false;

private:
    halvory::FixedDeviceInfo device_{"fuzz-device"};
    halvory::Subscription exceptions_{halvory::Log::OnMessage(),
                                      [this](halvory::LogType type, const std::string&, const std::string&) {
                                          threw = threw || type == halvory::LogType::Exception;
                                      }};
    halvory::Scene scene_;
};

// Any sheets: ids kept as they are looked up, texts whole and valid, and an English text
// is always found.
void CheckTables(const Built& built) {
    using namespace halvory;
    FUZZ_CHECK(!built.threw);
    LanguageManager& manager = *built.manager;
    for (Languages language : kAllLanguages) {
        manager.Table(language).ForEach([](std::string_view id, std::string_view text) {
            FUZZ_CHECK(!id.empty());
            FUZZ_CHECK(LanguageManager::NormaliseId(id) == id);
            FUZZ_CHECK(IsValidUtf8(text));
            FUZZ_CHECK(text.find_first_of("|\t") == std::string_view::npos);
        });
    }
    manager.Table(Languages::English).ForEach([&manager](std::string_view id, std::string_view text) {
        if (!text.empty())
            FUZZ_CHECK(manager.GetText(id, false) == text);
    });
}

// A text that loading leaves as it is: no field or record marks, no markup or escapes, no
// outer quotes, trimmed and composed.
std::string PlainText(std::string_view piece) {
    std::string text = halvory::SanitizeUtf8(piece);
    std::erase_if(text, [](char c) { return c == '|' || c == '\t' || c == '[' || c == '\\' || c == '"'; });
    return halvory::Trim(halvory::Nfc(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 16);
    {
        // Up to three raw sheets, the first one's header giving the columns.
        std::vector<std::string> sheets;
        for (std::size_t i = 0; i < std::min<std::size_t>(pieces.size(), 3); ++i)
            sheets.emplace_back(pieces[i]);
        const Built built(std::move(sheets));
        CheckTables(built);
        // Any id may be asked for: a chat line, a level id, a typo in the code.
        const std::string_view key = pieces.back();
        const std::string text = built.manager->GetText(key, true);
        FUZZ_CHECK(text.empty() ||
                   text == built.manager->Table(Languages::English).find(LanguageManager::NormaliseId(key)));
        built.manager->HasDescriptionInCurrentLang(key);
    }

    // Rows written by the rules (id then the five texts) read back in every language.
    struct Row {
        std::string id;
        std::array<std::string, 5> texts;
    };
    std::vector<Row> rows;
    std::string sheet = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n";
    for (std::size_t i = 0; i + 5 < pieces.size(); i += 6) {
        Row row{PlainText(pieces[i]), {}};
        sheet += "|\t" + row.id;
        for (std::size_t k = 0; k < 5; ++k) {
            std::string text = PlainText(pieces[i + 1 + k]);
            if (Trim(text) != text || Nfc(text) != text)
                text.clear();  // cut or composed differently once trimmed: leave it out
            sheet += "\t" + text;
            row.texts[k] = std::move(text);
        }
        sheet += "\r\n";
        rows.push_back(std::move(row));
    }
    const Built built({sheet});
    CheckTables(built);
    LanguageManager& manager = *built.manager;
    std::vector<std::string> seen;
    for (const Row& row : rows) {
        const std::string id = LanguageManager::NormaliseId(row.id);
        if (id.empty() || std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;  // no id, or a repeated one: the first text stays
        seen.push_back(id);
        for (Languages language : kAllLanguages) {
            manager.SetNewLanguage(language);
            FUZZ_CHECK(manager.GetTextOnlyInCurrentLanguage(row.id) ==
                       row.texts[static_cast<std::size_t>(language)]);
        }
        manager.SetNewLanguage(Languages::English);
    }
    return 0;
}
