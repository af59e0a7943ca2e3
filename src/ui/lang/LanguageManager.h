#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/Languages.h"
#include "content/TextLookup.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The localisation tables: one text table per language over one shared id -> row index,
// built once from the sheets when the manager is created, and the player's language. Ids are
// case-insensitive; a text missing in the current language falls back to English. Installs itself as the
// content model's text lookup while it lives.
//
// Sheet format: records start with "|" (line breaks are not separators), fields are split at
// tabs, field 1 is the id and the language columns come from the header record of the first
// sheet ("|<TAB>ID<TAB>English<TAB>Spanish..."). A sheet text can therefore hold no "|".
class LanguageManager : public Behaviour, public ITextLookup {
public:
    using Languages = ::halvory::Languages;

    // Hash and equality that look a std::string key up by a std::string_view.
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    // Normalised id -> row; each id is kept once for the five languages.
    using RowIndex = std::unordered_map<std::string, std::uint32_t, IdHash, std::equal_to<>>;

    // One language's texts by row: the characters of all texts back to back, and where each
    // row's text ends. A row may have no text at all, which is not the same as an empty one.
    class TextTable {
    public:
        explicit TextTable(const RowIndex& ids) : ids_(&ids) {}
        // Rows that have a text (empty ones included).
        std::size_t size() const { return present_; }
        // The text of a normalised id; nullopt when this language has none.
        std::optional<std::string_view> find(std::string_view id) const;
        std::optional<std::string_view> AtRow(std::uint32_t row) const;
        // fn(id, text) for every row with a text, in no particular order.
        template <class Fn>
        void ForEach(Fn&& fn) const {
            for (const auto& [id, row] : *ids_) {
                if (auto text = AtRow(row))
                    fn(std::string_view(id), *text);
            }
        }

    private:
        friend class LanguageManager;
        static constexpr std::uint32_t kAbsent = 0x80000000u;  // flag on an end offset
        void Clear();
        // False (and nothing stored) when the characters would overflow the offsets.
        bool Append(std::optional<std::string_view> text);
        void ShrinkToFit();

        const RowIndex* ids_;
        std::string chars_;
        std::vector<std::uint32_t> ends_;  // per row; kAbsent set when the row has no text
        std::size_t present_ = 0;
    };

    // A sheet's name only appears in log lines.
    struct Sheet {
        std::string name;
        std::string text;
    };

    static inline LanguageManager* instance = nullptr;

    static constexpr std::string_view lineStartingCharacter = "|";
    static constexpr std::string_view fieldDelimiter = "\t";
    static constexpr std::string_view stringDelimiter = "\"";

    // Sheets in load order; the manager reads them in Awake.
    explicit LanguageManager(std::vector<Sheet> sheets = {});

    // Reads each file as one sheet, in order. A file that cannot be read is logged and left out.
    static std::vector<Sheet> LoadSheetsFromFiles(const std::vector<std::filesystem::path>& paths);
    // Sheets given as bare texts, named by their position.
    static std::vector<Sheet> SheetsFromTexts(std::vector<std::string> texts);
    // Records with an id, the header left out.
    static std::size_t CountRecords(std::string_view sheetText);
    // The longest text shown, in characters; a longer one is cut (with a warning naming it).
    static constexpr std::size_t kMaxTextLength = 2000;

    // Raised after the language changed (or on UpdateAllTextsToNewLang), never at creation.
    Event<> listenToLangChanges;
    // The sheets given at creation; released once the tables are built from them.
    std::vector<Sheet> languageSheetsCSV;

    // The text of `key` in the current language, else in English, else "" (logged when
    // notifyErrors).
    std::string GetText(std::string_view key, bool notifyErrors = true) override;
    // A text that holds a count: "<key>#one" or "<key>#other" as the current language's plural
    // rule picks for `count`, falling back like GetText; the plain key when neither exists.
    std::string GetCountedText(std::string_view key, long long count) override;
    // Whether `count` takes the singular form (French and Portuguese count 0 as one).
    static bool IsSingular(Languages language, long long count);
    // The current language's text or "", with no fallback and no log.
    std::string GetTextOnlyInCurrentLanguage(std::string_view key) const;
    bool HasDescriptionInCurrentLang(std::string_view gameId) override;

    void SetNewLanguage(Languages newLang);
    // Raises the change event without a change, so every text on screen is written again.
    void UpdateAllTextsToNewLang();
    Languages currentLanguage() const { return currentLanguage_; }
    Languages CurrentLanguage() const override { return currentLanguage_; }
    Event<>& OnLanguageChange() override { return listenToLangChanges; }

    const TextTable& currentDict() const { return *currentDict_; }
    const TextTable& Table(Languages language) const;

    // The formatting step of loading: outer quotes, "\u00A0", "\n", then the markup table.
    static std::string FormatString(std::string_view text);
    // Markup of the sheets -> markup of the rich-text renderer, applied in this order.
    static const std::vector<std::pair<std::string, std::string>>& formatingDict();
    // Column of `language` in a header record's fields; -1 when absent.
    static int GetColumnIndex(const std::vector<std::string_view>& headerFields, Languages language);
    // How ids are kept: trimmed, then lower-cased with en-US rules.
    static std::string NormaliseId(std::string_view key);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static Languages ChooseStartLanguage();
    void ApplyLanguage(Languages language);
    void BuildTables();
    void LoadSheet(const Sheet& sheet, bool isFirst);
    TextTable& TableFor(Languages language);

    RowIndex ids_;
    std::array<TextTable, 5> tables_{TextTable(ids_), TextTable(ids_), TextTable(ids_), TextTable(ids_),
                                     TextTable(ids_)};  // English, Spanish, Portuguese, Italian, French
    std::array<int, 5> columns_{-1, -1, -1, -1, -1};
    bool headerRead_ = false;
    TextTable* currentDict_ = &tables_[0];
    Languages currentLanguage_ = Languages::English;
};

}  // namespace halvory
