/*
 * Loads translated texts from sheets and answers lookups by id in the current language, with
 * English as the fallback. Awake picks the language and then builds the tables; BuildTables runs
 * each sheet through LoadSheet, which splits, cleans and stores the records. `ids_` maps an id to
 * a row number, and that row is the same in every language's table, so one lookup serves both the
 * current language and English. A language change only points `currentDict_` at another table and
 * then tells the listeners, who fetch their texts again.
 */
#include "ui/lang/LanguageManager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content/PrefNames.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Empty text counts as blank too, since nothing is found in it.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

// Empty fields are kept so that column numbers stay right: two tabs in a row give an empty field
// between them, and a record without tabs gives one field. The views point into the record, so its
// text must outlive them.
void SplitFields(std::string_view record, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = record.find('\t', start);
        if (tab == std::string_view::npos) {
            out.push_back(record.substr(start));
            return;
        }
        out.push_back(record.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string SpriteTag(std::string_view sprite, std::string_view color) {
    return "<sprite name=\"" + std::string(sprite) + "\" color=" + std::string(color) + ">";
}

// Trim with a fast path: once the ASCII blanks are off both ends, only a non-ASCII end
// can still be white space.
std::string_view TrimmedView(std::string_view text, std::string& storage) {
    // The result points either into `text` or into `storage`, so both must live as long as it is
    // used.
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n\v\f");
    text = text.substr(first, last - first + 1);
    if (static_cast<unsigned char>(text.front()) < 0x80 && static_cast<unsigned char>(text.back()) < 0x80)
        return text;
    storage = Trim(text);
    return storage;
}

// Every code point below U+0300 (where the combining marks begin) is already composed.
bool NeedsComposition(std::string_view text) {
    // Expects valid UTF-8, which LoadSheet ensures first. An e followed by U+0301 has the lead
    // byte 0xCC and answers true, while a ready-made é (0xC3 0xA9) is skipped as a pair.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
            continue;
        if (b >= 0xCC)
            return true;  // lead bytes of U+0300 and beyond
        ++i;              // a two-byte sequence below U+0300
    }
    return false;
}

// Trimmed, formatted, and composed so an accented letter is one character of an answer.
std::string PrepareText(std::string_view field) {
    std::string storage;
    std::string text = LanguageManager::FormatString(TrimmedView(field, storage));
    if (NeedsComposition(text))
        text = Nfc(text);
    return text;
}

}  // namespace

// No value means an unknown id or a text marked absent. A stored empty text is still returned as a
// value.
std::optional<std::string_view> LanguageManager::TextTable::find(std::string_view id) const {
    const auto it = ids_->find(id);
    if (it == ids_->end())
        return std::nullopt;
    return AtRow(it->second);
}

std::optional<std::string_view> LanguageManager::TextTable::AtRow(std::uint32_t row) const {
    if (row >= ends_.size() || (ends_[row] & kAbsent) != 0)
        return std::nullopt;
    // A row begins where the one before it ends, with the flag masked off. For "Yes", an absent
    // text and "No" the ends are 3, 3 with the flag, and 5, so row 2 starts at 3 and is 2 bytes
    // long. The view is valid only until the table changes.
    const std::uint32_t begin = row == 0 ? 0 : ends_[row - 1] & ~kAbsent;
    return std::string_view(chars_).substr(begin, ends_[row] - begin);
}

void LanguageManager::TextTable::Clear() {
    chars_.clear();
    ends_.clear();
    present_ = 0;
}

// Adds exactly one row in every case, even for an absent or refused text. Skipping a row would
// shift later ids onto the wrong texts in this language.
bool LanguageManager::TextTable::Append(std::optional<std::string_view> text) {
    // Keeps the total length below kAbsent, so an end offset can never be mistaken for the flag. A
    // refused text is stored as absent.
    if (text && text->size() >= kAbsent - chars_.size()) {
        ends_.push_back(static_cast<std::uint32_t>(chars_.size()) | kAbsent);
        return false;
    }
    if (text) {
        chars_ += *text;
        ++present_;
    }
    ends_.push_back(static_cast<std::uint32_t>(chars_.size()) | (text ? 0 : kAbsent));
    return true;
}

void LanguageManager::TextTable::ShrinkToFit() {
    chars_.shrink_to_fit();
    ends_.shrink_to_fit();
}

LanguageManager::LanguageManager(std::vector<Sheet> sheets) : languageSheetsCSV(std::move(sheets)) {}

std::vector<LanguageManager::Sheet> LanguageManager::LoadSheetsFromFiles(
    const std::vector<std::filesystem::path>& paths) {
    std::vector<Sheet> sheets;
    for (const auto& path : paths) {
        // Binary mode keeps the bytes unchanged. A file that can't be opened is skipped, so the
        // result may be shorter than `paths`.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log::Warning(">>> Language sheet not found or unreadable: " + path.string());
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        sheets.push_back({path.filename().string(), std::move(text).str()});
    }
    return sheets;
}

std::vector<LanguageManager::Sheet> LanguageManager::SheetsFromTexts(std::vector<std::string> texts) {
    std::vector<Sheet> sheets;
    // The names count from 1 and serve to identify the sheet in warnings.
    for (std::size_t i = 0; i < texts.size(); ++i)
        sheets.push_back({"sheet " + std::to_string(i + 1), std::move(texts[i])});
    return sheets;
}

void LanguageManager::Awake() {
    PublishInstance(instance, this);
    TextLookup::Install(this);
    // Comes before the tables are filled, which works because BuildTables fills them in place and
    // `currentDict_` stays valid. It also leaves a language set when there are no sheets.
    ApplyLanguage(ChooseStartLanguage());
    if (languageSheetsCSV.empty()) {
        Log::Warning(">>> There is no CSV sheet for languages assigned in the controller inspector.");
        return;
    }
    BuildTables();
}

void LanguageManager::OnDestroy() {
    TextLookup::Remove(this);
    RetractInstance(instance, this);
}

LanguageManager::Languages LanguageManager::ChooseStartLanguage() {
    // A stored language that can be parsed wins over the device's.
    if (auto stored = ParseLanguage(Prefs::GetString(PrefNames::currentLanguage)))
        return *stored;
    return LanguageForSystemLanguage(DeviceInfo::Current().SystemLanguage());
}

void LanguageManager::ApplyLanguage(Languages language) {
    currentLanguage_ = language;
    currentDict_ = &TableFor(language);
    // This runs at the start too, so a language taken from the device is stored and later starts
    // use it even if the device's language changes.
    Prefs::SetString(PrefNames::currentLanguage, LanguageName(language));
    Prefs::Save();
}

void LanguageManager::SetNewLanguage(Languages newLang) {
    // Checked as a number because an enum can hold values outside its names; 0 to 4 are accepted.
    if (static_cast<int32_t>(newLang) < 0 || static_cast<int32_t>(newLang) >= 5) {
        Log::Warning(">>> Unknown language value " + std::to_string(static_cast<int32_t>(newLang)));
        return;
    }
    if (newLang == currentLanguage_)
        return;
    // The table must be switched before the event, since the handlers call GetText while it runs.
    ApplyLanguage(newLang);
    listenToLangChanges.Invoke();
}

// Makes listeners write their texts again without a change of language.
void LanguageManager::UpdateAllTextsToNewLang() {
    listenToLangChanges.Invoke();
}

LanguageManager::TextTable& LanguageManager::TableFor(Languages language) {
    const auto index = static_cast<std::size_t>(language);
    // An index outside the tables falls back to table 0, which is the English one.
    return tables_[index < tables_.size() ? index : 0];
}

const LanguageManager::TextTable& LanguageManager::Table(Languages language) const {
    const auto index = static_cast<std::size_t>(language);
    return tables_[index < tables_.size() ? index : 0];
}

// Sheet ids, lookup keys and header names all pass through here, so case and outer blanks don't
// matter: " Play_BTN " becomes "play_btn". A change here affects stored ids and lookups alike.
std::string LanguageManager::NormaliseId(std::string_view key) {
    std::string storage;
    std::string id(TrimmedView(key, storage));
    if (IsAscii(id)) {
        for (char& c : id) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return id;
    }
    return ToLower(id);
}

std::string LanguageManager::GetText(std::string_view key, bool notifyErrors) {
    const std::string id = NormaliseId(key);
    if (const auto row = ids_.find(id); row != ids_.end()) {
        // An empty text counts as missing here, so an untranslated cell falls through to English.
        if (auto text = currentDict_->AtRow(row->second); text && !text->empty())
            return std::string(*text);
        if (auto text = tables_[0].AtRow(row->second); text && !text->empty())
            return std::string(*text);
    }
    const TextTable& english = tables_[0];
    if (notifyErrors) {
        Log::Warning(
            Format(">>> Dicts doesn't contains the key {0} for English nor {1}. Eng dict count: {2}. Current "
                   "dict count: {3}",
                   id, LanguageName(currentLanguage_), english.size(), currentDict_->size()));
    }
    // An unknown id gives an empty string, with a warning unless the caller turned it off.
    return {};
}

bool LanguageManager::IsSingular(Languages language, long long count) {
    // In these two languages zero takes the singular as well. Negative counts are plural in every
    // language.
    if (language == Languages::French || language == Languages::Portuguese)
        return count == 0 || count == 1;
    return count == 1;
}

std::string LanguageManager::GetCountedText(std::string_view key, long long count) {
    const char* form = IsSingular(currentLanguage_, count) ? "#one" : "#other";
    // A key of "days" with a count of 1 asks for "days#one". The warning is off because a text
    // without counted forms is normal; the plain key is then looked up with the default warning.
    std::string text = GetText(std::string(key) + form, false);
    return text.empty() ? GetText(key) : text;
}

// There is no fallback to English, so the caller can tell whether a translation exists.
std::string LanguageManager::GetTextOnlyInCurrentLanguage(std::string_view key) const {
    if (auto text = currentDict_->find(NormaliseId(key)))
        return std::string(*text);
    return {};
}

bool LanguageManager::HasDescriptionInCurrentLang(std::string_view gameId) {
    return !GetTextOnlyInCurrentLanguage(std::string(gameId) + "_desc").empty();
}

const std::vector<std::pair<std::string, std::string>>& LanguageManager::formatingDict() {
    // Built once, on first use. The keys include their brackets, so "[star]" doesn't match inside
    // "[lightstar]", and no replacement contains a bracket. The order of the entries therefore has
    // no effect; a new entry should keep to both rules.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"[40]", "<size=40%>"},
        {"[50]", "<size=50%>"},
        {"[60]", "<size=60%>"},
        {"[80]", "<size=80%>"},
        {"[100]", "<size=100%>"},
        {"[120]", "<size=120%>"},
        {"[140]", "<size=140%>"},
        {"[150]", "<size=150%>"},
        {"[160]", "<size=160%>"},
        {"[200]", "<size=200%>"},
        {"[white]", "<color=#F4F4F4>"},
        {"[red]", "<color=#FF8484>"},
        {"[strongred]", "<color=#CF4343>"},
        {"[lightgreen]", "<color=#CDFF9E>"},
        {"[green]", "<color=#8DD241>"},
        {"[darkgreen]", "<color=#259D00>"},
        {"[lightbrown]", "<color=#D49E61>"},
        {"[darkbrown]", "<color=#574931>"},
        {"[gray]", "<color=#999999>"},
        {"[lightgray]", "<color=#C2C2C2>"},
        {"[lightblue]", "<color=#A8FFFA>"},
        {"[orange]", "<color=#FBA973>"},
        {"[gold]", "<color=#E79108>"},
        {"[transparent]", "<color=#F4F4F47F>"},
        {"[/color]", "</color>"},
        {"[heart]", SpriteTag("TI_Heart", "#FF5353")},
        {"[star]", SpriteTag("TI_Star", "#FFDF00")},
        {"[lightstar]", SpriteTag("TI_Star", "#FFFFFF9F")},
        {"[hint]", SpriteTag("TI_Hint", "#FFDF00")},
        {"[comment]", SpriteTag("TI_Comment", "#F4F4F4")},
    };
    return table;
}

std::string LanguageManager::FormatString(std::string_view text) {
    // A lone quote is not a quoted field.
    if (text.size() >= 2 && text.starts_with(stringDelimiter) && text.ends_with(stringDelimiter))
        text = text.substr(1, text.size() - 2);
    // The outer quotes are removed first. Then the escapes spelled out in the sheet become real
    // characters, and the bracket markup is replaced last.
    std::string out(text);
    if (Contains(out, "00A0"))
        out = ReplaceAll(out, "\\u00A0", "\u00A0");
    if (Contains(out, "\\n"))
        out = ReplaceAll(out, "\\n", "\n");
    // Plain texts leave here and skip the pass over the whole markup table.
    if (out.find('[') == std::string::npos)
        return out;
    for (const auto& [markup, replacement] : formatingDict()) {
        if (Contains(out, markup))
            out = ReplaceAll(out, markup, replacement);
    }
    return out;
}

int LanguageManager::GetColumnIndex(const std::vector<std::string_view>& headerFields, Languages language) {
    const std::string wanted = ToLower(LanguageName(language));
    for (std::size_t i = 0; i < headerFields.size(); ++i) {
        // The first matching column wins. A language without a column gets -1, which LoadSheet
        // treats as having no texts.
        if (NormaliseId(headerFields[i]) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

// Takes the text of one sheet and skips its first non-blank record as the header. A record counts
// only if its second field holds an id, and a repeated id is counted each time.
std::size_t LanguageManager::CountRecords(std::string_view sheetText) {
    std::size_t count = 0;
    bool header = true;
    std::size_t pos = 0;
    while (pos < sheetText.size()) {
        std::size_t bar = sheetText.find(lineStartingCharacter, pos);
        if (bar == std::string_view::npos)
            bar = sheetText.size();
        const std::string_view record = sheetText.substr(pos, bar - pos);
        pos = bar + 1;
        if (record.empty() || IsBlank(record))
            continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string_view> fields;
        SplitFields(record, fields);
        if (fields.size() >= 2 && !NormaliseId(fields[1]).empty())
            ++count;
    }
    return count;
}

void LanguageManager::BuildTables() {
    std::size_t records = 0;
    for (const Sheet& sheet : languageSheetsCSV)
        records += static_cast<std::size_t>(std::count(sheet.text.begin(), sheet.text.end(), '|'));
    ids_.clear();
    ids_.reserve(records);
    for (auto& table : tables_) {
        table.Clear();
        table.ends_.reserve(records);
    }
    // The columns and the header flag start afresh, so nothing from an earlier build decides where
    // texts are read.
    columns_.fill(-1);
    headerRead_ = false;
    for (const Sheet& sheet : languageSheetsCSV)
        LoadSheet(sheet, !headerRead_);
    for (auto& table : tables_)
        table.ShrinkToFit();
    // The tables hold every text now; the sheets would double the memory of large content.
    std::vector<Sheet>().swap(languageSheetsCSV);
}

void LanguageManager::LoadSheet(const Sheet& sheet, bool isFirst) {
    std::string_view text = sheet.text;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);  // editors add a byte-order mark
    // Lives to the end of the function because `text`, and the fields cut from it, may point into
    // it.
    std::string cleaned;
    if (!IsValidUtf8(text)) {
        Log::Warning(">>> Language sheet " + sheet.name + " is not valid UTF-8; bad bytes are replaced.");
        cleaned = SanitizeUtf8(text);
        text = cleaned;
    }

    std::vector<std::string_view> fields;
    bool headerSeen = false;
    std::size_t pos = 0;
    // When the text ends with a bar, one more pass sees an empty record, skips it and ends the
    // loop.
    while (pos <= text.size()) {
        std::size_t bar = text.find(lineStartingCharacter, pos);
        if (bar == std::string_view::npos)
            bar = text.size();
        const std::string_view record = text.substr(pos, bar - pos);
        pos = bar + 1;
        // A stray line break between records is not a record (and must not become the header).
        if (record.empty() || IsBlank(record))
            continue;
        SplitFields(record, fields);

        if (!headerSeen) {
            // The first non-blank record of each sheet is its header, but only the first one read
            // sets the columns. Later sheets must therefore keep the same column order, as their
            // headers are skipped without a check.
            headerSeen = true;
            if (!isFirst)
                continue;
            headerRead_ = true;
            if (fields.size() < 2 || fields[1] != "ID")
                Log::Warning(">>> First language column in doesnt start with ID.");
            for (Languages language : kAllLanguages) {
                // Columns count from 0 with the ID at 1, so a language named in the fourth field
                // gets column 3.
                const int column = GetColumnIndex(fields, language);
                columns_[static_cast<std::size_t>(language)] = column;
                if (column < 0)
                    Log::Warning(Format(">>> Language {0} not found in any column.", LanguageName(language)));
            }
            continue;
        }

        // The id is the second field; a record without one can't be looked up and is dropped.
        if (fields.size() < 2)
            continue;
        std::string id = NormaliseId(fields[1]);
        if (id.empty())
            continue;
        // The columns are fixed by the first header, so a known id already has its text (or
        // its lack of one) in every language: the first record of an id is kept whole.
        const auto [entry, isNew] = ids_.try_emplace(std::move(id), static_cast<std::uint32_t>(ids_.size()));
        // Refers to the map's own copy, since `id` may have been moved from above. The row number
        // for a new id is the map's size before the insertion, which is also the next row in each
        // table.
        const std::string& key = entry->first;
        bool reported = false;
        bool firstColumn = true;
        for (Languages language : kAllLanguages) {
            TextTable& table = TableFor(language);
            const int column = columns_[static_cast<std::size_t>(language)];
            if (column < 0) {
                // A language without a column still gets a row for a new id, to stay in step with
                // the others.
                if (isNew)
                    table.Append(std::nullopt);
                continue;
            }
            const auto at = static_cast<std::size_t>(column);
            // `reported` limits this to one warning per record, however many languages are
            // missing.
            if (at >= fields.size() && !reported) {
                reported = true;
                Log::Warning(
                    Format(">>> Language sheet {0}: the record {1} has {2} fields; its missing texts fall "
                           "back to English.",
                           sheet.name, key, fields.size()));
            }
            // A missing field becomes an empty text, which GetText passes over in favour of
            // English. The length test below compares bytes first, because a text never has more
            // code points than bytes and the count can then be skipped.
            std::string prepared = at < fields.size() ? PrepareText(fields[at]) : std::string();
            // One runaway text must not cost every frame that shows it.
            if (prepared.size() > kMaxTextLength && CodePointLength(prepared) > kMaxTextLength) {
                Log::Warning(Format(
                    ">>> Language sheet {0}: the text of {1} in {2} has {3} characters; only the "
                    "first {4} are shown.",
                    sheet.name, key, LanguageName(language), CodePointLength(prepared), kMaxTextLength));
                // Cuts by code points, so a character of several bytes is never split.
                prepared = SubstringCodePoints(prepared, 0, kMaxTextLength);
            }
            // A repeated id must not append, or this table would gain a row that no id owns. When
            // Append refuses a text it has already added the absent row.
            if (isNew && !table.Append(prepared)) {
                Log::Warning(
                    Format(">>> Language sheet {0}: the texts in {1} are too large; {2} is left out.",
                           sheet.name, LanguageName(language), key));
            }
            // Warns once per repeated record, at the first language that has a column.
            if (!isNew && firstColumn) {
                Log::Warning(Format(">>> Language sheet {0}: the id {1} is repeated; the first text is kept.",
                                    sheet.name, key));
            }
            firstColumn = false;
        }
    }
}

}  // namespace halvory
