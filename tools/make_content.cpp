// Builds the demo content pack from two readable tables:
//
//   make_content [--tables DIR] [--assets DIR] [--font FILE] [--size PX] [--check]
//
//   --tables  folder of levels.tsv and packs.tsv   (default: tools/content of the source tree)
//   --assets  the assets folder to write into       (default: the game's assets folder)
//   --font    the colour emoji font                 (default: fontconfig's Noto Color Emoji)
//   --size    side of a level picture in pixels     (default: 512)
//   --check   check the tables only; write nothing
//
// Writes content/content.json, lang/levels.tsv (answers, descriptions, pack titles and
// game-mode names in five languages), one picture per level under pictures/<mode>/<pack>/,
// and the pack and coin icons under pictures/icons/. The same tables give the same files.
//
// Sections: tables (reading), checks (answers, texts, ids), sheet, content.json, pictures, main.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Paths.h"
#include "platform/log/Log.h"
#include "platform/render/Color.h"
#include "platform/render/EmojiPainter.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/AnswerLayout.h"

namespace fs = std::filesystem;
using namespace halvory;

namespace {

// The languages of the sheets, in column order.
constexpr std::string_view kLanguages[] = {"English", "Spanish", "Portuguese", "Italian", "French"};
// Derived from kLanguages, so a language added there also grows Texts, the required columns and
// the sheet. Both tables then need a column of that name, and levels.tsv a "_desc" one as well.
constexpr std::size_t kLanguageCount = std::size(kLanguages);
constexpr std::size_t kSlotRows = 3;  // the answer panel's rows
// The words the category column may hold, matched exactly, case included. The chosen one ends up
// in the picture's file name.
const char* const kCategories[] = {"None", "Gameplay", "Words", "Lore", "Mix", "Logo", "Riddle"};
// These names serve twice: as the words allowed in a mode's "lists" cell and as the top-level keys
// of content.json.
const char* const kDeviceLists[] = {"pcGamemodes", "mobileGamemodes", "pcAfkGamemodes", "mobileAfkGamemodes",
                                    "onlyEmojisAfkGamemode"};

// Shared by the whole run. Checks count a fault here and carry on, so one run reports many of
// them; main turns a count above zero into exit code 1.
int errors = 0;
// Counted apart from the errors: warnings show up in the summary but never stop the run or change
// the exit code.
int warnings = 0;

void Error(const std::string& where, const std::string& message) {
    ++errors;
    std::cerr << "error: " << where << ": " << message << "\n";
}

void Warning(const std::string& where, const std::string& message) {
    ++warnings;
    std::cerr << "warning: " << where << ": " << message << "\n";
}

// ---- tables -------------------------------------------------------------------------------

// A tab-separated table with a header line. Blank lines and lines starting with "#" are
// notes for the people editing it.
struct Table {
    std::string name;
    // Empty until the first line that is neither blank nor a note has been read; ReadTable uses
    // that to tell the header from the rows.
    std::vector<std::string> header;
    struct Row {
        // Counted from 1 with blank and note lines included, so it matches what an editor shows.
        int line = 0;
        // May be shorter or longer than the header, since ReadTable reports such a row but keeps
        // it.
        std::vector<std::string> cells;
    };
    std::vector<Row> rows;

    // Exact match, first hit wins; -1 when the header has no such column.
    int Column(std::string_view column) const {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == column)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Gives an empty string for an unknown column or a row that is too short, so callers need no
    // bounds check. They cannot tell that from a blank cell.
    std::string Get(const Row& row, std::string_view column) const {
        const int at = Column(column);
        if (at < 0 || static_cast<std::size_t>(at) >= row.cells.size())
            return {};
        return row.cells[static_cast<std::size_t>(at)];
    }
    std::string Where(const Row& row) const { return name + ":" + std::to_string(row.line); }
};

// Keeps empty cells: "a", two tabs and "b" give three cells, and a trailing tab gives an empty
// last one. Cells are trimmed and normalized to NFC, so equal-looking texts compare equal in the
// later checks.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(Nfc(Trim(line.substr(start, tab == std::string_view::npos ? tab : tab - start))));
        if (tab == std::string_view::npos)
            return cells;
        start = tab + 1;
    }
}

// Fills the table and reports every fault it meets instead of stopping at the first. The result
// comes from the shared error count, so it is also false when an earlier table had errors.
bool ReadTable(const fs::path& file, const std::vector<std::string>& required, Table& table) {
    table.name = file.filename().string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Error(file.string(), "cannot read");
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file is opened in binary mode, so a line from a CRLF file still carries its '\r'
        // here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A byte order mark left in place would become part of the first column's name, and the
        // lookup of that column would fail. It has to go before the "#" test below, which looks at
        // the first character.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        // Only a "#" in the very first position makes a note; one further along, as in a colour
        // cell, is data.
        if (Trim(line).empty() || line.starts_with("#"))
            continue;
        // Tested before SplitTabs, so normalization only gets valid UTF-8. The row is dropped, but
        // the counted error still fails the run.
        if (!IsValidUtf8(line)) {
            Error(table.name + ":" + std::to_string(number), "not UTF-8");
            continue;
        }
        if (table.header.empty()) {
            table.header = SplitTabs(line);
            continue;
        }
        table.rows.push_back({number, SplitTabs(line)});
        if (table.rows.back().cells.size() != table.header.size()) {
            Error(table.name + ":" + std::to_string(number), std::to_string(table.rows.back().cells.size()) +
                                                                 " fields where the header has " +
                                                                 std::to_string(table.header.size()));
        }
    }
    // Also covers a file without any header line: every required column is then reported as
    // absent.
    for (const std::string& column : required) {
        if (table.Column(column) < 0)
            Error(table.name, "no column '" + column + "'");
    }
    return errors == 0;
}

struct Texts {
    // Indexed like kLanguages: text[0] is English, text[4] French.
    std::string text[kLanguageCount];
};

struct LevelRow {
    // The table name and line, such as "levels.tsv:12", copied here so that errors found while
    // drawing can still point to the row after the tables are gone.
    std::string where;
    std::string id;      // e.g. 01_DOG, also the completion key of the level
    std::string result;  // the answer id: the id after its first "_"
    // The recipe as typed. Reading only checks that it is not empty; ParseRecipe interprets it
    // when the picture is drawn.
    std::string picture;
    Texts answers, descriptions;
    int difficulty = 0;
    std::string category;
};

struct PackRow {
    std::string where;
    // packId is also the sheet id of the title and the file name of the icon, while folder only
    // names the directory of the level pictures. mode is used to find the parent ModeRow.
    std::string packId, mode, folder, color, icon;
    bool secret = false;
    Texts titles;
    std::vector<LevelRow> levels;
};

// A mode owns its packs and they own their levels, each in table order. That order carries through
// to the sheet, content.json and the drawing loop.
struct ModeRow {
    std::string where;
    std::string name, folder, icon;
    // A set, so a list named twice in the cell counts once.
    std::set<std::string> lists;
    Texts titles;
    std::vector<PackRow> packs;
};

// ASCII only: digits and '_' pass in both cases, letters only in the case asked for. Empty text
// fails.
bool IsIdText(std::string_view text, bool lower) {
    if (text.empty())
        return false;
    for (char c : text) {
        const bool letter = lower ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

// Changes only A to Z and leaves other bytes alone, including those of multi-byte UTF-8
// characters, whatever the locale.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// ---- checks -------------------------------------------------------------------------------

// A sheet text: one line, no field or record separator, no blanks around it.
void CheckSheetText(const std::string& where, std::string_view what, const std::string& text) {
    if (text.empty())
        Error(where, std::string(what) + " is empty");
    // SheetRecord writes texts without escaping, so a tab would shift the later columns and a line
    // break would cut the record in two.
    if (text.find_first_of("\t|\n\r") != std::string::npos)
        Error(where, std::string(what) + " holds a tab, a line break or '|'");
}

// An answer as the answer panel lays it out: upper case, rows of at most 9 characters, every
// character a slot that a key can fill.
void CheckAnswer(const std::string& where, const std::string& answer) {
    CheckSheetText(where, "the answer", answer);
    if (ToUpper(answer) != answer)
        Error(where, "'" + answer + "' is not in upper case");
    if (answer.find('.') != std::string::npos)
        Error(where, "'" + answer + "' holds a '.', which no key types");
    if (answer.find("  ") != std::string::npos || answer.find("--") != std::string::npos)
        Error(where, "'" + answer + "' repeats a separator");
    // Layout's complaints are picked up from the log. The list is declared before the subscription
    // that writes to it, so the subscription is destroyed first and never refers to a dead list.
    std::vector<std::string> logged;
    Subscription capture(Log::OnMessage(), [&](LogType type, const std::string& message, const std::string&) {
        if (type == LogType::Error || type == LogType::Warning)
            logged.push_back(message);
    });
    const AnswerRows rows = AnswerLayout::Layout(answer, kSlotRows);
    // Whatever Layout logs as a warning counts as an error here, so such an answer stops the
    // build.
    for (const std::string& message : logged)
        Error(where, "'" + answer + "': " + message);
    // Looks at the rows after layout: a '-' or '~' still among their characters would take up a
    // slot of its own.
    for (const std::u32string& row : rows.rows) {
        for (char32_t c : row) {
            if (c == U'-' || c == U'~')
                Error(where, "'" + answer + "': a second separator inside one word");
        }
    }
}

// The description is readable before the level is solved, so it must not give the answer away.
void CheckDescription(const std::string& where, const std::string& answer, const std::string& description) {
    CheckSheetText(where, "the description", description);
    // The '~' is taken out before comparing, so HOT~DOG is searched for as HOTDOG. Blanks and
    // hyphens stay and must match.
    const std::string shown = ReplaceAll(answer, "~", "");
    // Answers under four characters are skipped because they turn up inside unrelated words, as
    // CAT does in CATEGORY. Upper-casing the description makes the search ignore case.
    if (CodePointLength(shown) >= 4 && Contains(ToUpper(description), shown))
        Warning(where, "the description names the answer '" + shown + "'");
}

// The whole text must be a number in int range: "", " 5", "+5" and "12a" fail, while "-3" passes,
// so callers check the range themselves. After a failure out may already be changed ("12a" leaves
// 12), so test the result before using it.
bool ParseInt(const std::string& text, int& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The column name is the language plus the suffix: "" reads "English", "_desc" reads
// "English_desc".
Texts ReadTexts(const Table& table, const Table::Row& row, std::string_view suffix) {
    Texts texts;
    for (std::size_t l = 0; l < kLanguageCount; ++l)
        texts.text[l] = table.Get(row, std::string(kLanguages[l]) + std::string(suffix));
    return texts;
}

// Builds the tree of modes, packs and levels in two passes: packs.tsv first, then levels.tsv,
// whose rows are hung onto the packs found. Faults are reported and reading goes on, so the result
// may be incomplete and is only fit for use while errors is 0.
std::vector<ModeRow> ReadContent(const fs::path& tables) {
    std::vector<std::string> packColumns = {"type",   "id",    "mode", "folder",
                                            "secret", "color", "icon", "lists"};
    std::vector<std::string> levelColumns = {"id", "picture", "difficulty", "category", "mode", "pack"};
    for (std::string_view l : kLanguages) {
        packColumns.emplace_back(l);
        levelColumns.emplace_back(l);
        levelColumns.push_back(std::string(l) + "_desc");
    }
    Table packTable, levelTable;
    ReadTable(tables / "packs.tsv", packColumns, packTable);
    ReadTable(tables / "levels.tsv", levelColumns, levelTable);
    std::vector<ModeRow> modes;
    // With a file or column lacking, nearly every row would raise follow-up errors, so the row
    // checks are not started.
    if (errors)
        return modes;

    std::set<std::string> ids;  // every sheet id, lower-cased, across both sheets
    // Ids are compared without regard to ASCII case. Level 01_DOG claims "dog" and "dog_desc", so
    // a pack called "dog" or a level 02_DOG anywhere else clashes with it.
    const auto claimId = [&](const std::string& where, const std::string& id) {
        if (!ids.insert(LowerAscii(id)).second)
            Error(where, "the id '" + id + "' is used twice");
    };

    for (const Table::Row& row : packTable.rows) {
        const std::string where = packTable.Where(row);
        const std::string type = packTable.Get(row, "type");
        const Texts titles = ReadTexts(packTable, row, "");
        for (std::size_t l = 0; l < kLanguageCount; ++l)
            CheckSheetText(where, "a title", titles.text[l]);
        if (type == "mode") {
            ModeRow mode;
            mode.where = where;
            mode.name = packTable.Get(row, "id");
            mode.folder = packTable.Get(row, "folder");
            mode.icon = packTable.Get(row, "icon");
            // Split at blanks. An empty cell is allowed: the mode is then listed under "gamemodes"
            // but in none of the device lists.
            std::istringstream lists(packTable.Get(row, "lists"));
            for (std::string list; lists >> list;) {
                if (std::find(std::begin(kDeviceLists), std::end(kDeviceLists), list) ==
                    std::end(kDeviceLists))
                    Error(where, "unknown list '" + list + "'");
                mode.lists.insert(list);
            }
            mode.titles = titles;
            // Lower-cased only for the test, so a name may mix cases; content.json gets it as
            // typed.
            if (!IsIdText(LowerAscii(mode.name), true))
                Error(where, "a mode name is letters and digits");
            if (!IsIdText(mode.folder, true))
                Error(where, "a folder is lower-case letters, digits and '_'");
            // Must be spelled the way MakeSheet writes the id, or the duplicate check would guard
            // a different one.
            claimId(where, "gamemode_" + LowerAscii(mode.name));
            modes.push_back(std::move(mode));
        } else if (type == "pack") {
            PackRow pack;
            pack.where = where;
            pack.packId = packTable.Get(row, "id");
            pack.mode = packTable.Get(row, "mode");
            pack.folder = packTable.Get(row, "folder");
            pack.color = packTable.Get(row, "color");
            pack.icon = packTable.Get(row, "icon");
            // Only the exact word "yes" makes a pack secret; anything else, a blank cell included,
            // reads as no.
            pack.secret = packTable.Get(row, "secret") == "yes";
            pack.titles = titles;
            if (!IsIdText(pack.packId, true))
                Error(where, "a pack id is lower-case letters, digits and '_'");
            if (!IsIdText(pack.folder, true))
                Error(where, "a folder is lower-case letters, digits and '_'");
            if (!ParseHexColor(pack.color) || !pack.color.starts_with("#"))
                Error(where, "'" + pack.color + "' is not a colour like #RRGGBB");
            claimId(where, pack.packId);
            // Searches only the modes read so far, so a mode's row has to stand above the rows of
            // its packs.
            auto mode = std::find_if(modes.begin(), modes.end(),
                                     [&](const ModeRow& m) { return m.name == pack.mode; });
            if (mode == modes.end()) {
                Error(where, "the mode '" + pack.mode + "' comes before none of its packs");
                // The pack is dropped here, so each of its levels will report a missing pack too.
                continue;
            }
            mode->packs.push_back(std::move(pack));
        } else {
            Error(where, "type is 'mode' or 'pack', not '" + type + "'");
        }
    }

    // Whole level ids, compared as typed. They are kept apart from the sheet ids because a level's
    // sheet id lacks the number in front.
    std::set<std::string> levelIds;
    for (const Table::Row& row : levelTable.rows) {
        LevelRow level;
        level.where = levelTable.Where(row);
        level.id = levelTable.Get(row, "id");
        level.picture = levelTable.Get(row, "picture");
        level.category = levelTable.Get(row, "category");
        level.answers = ReadTexts(levelTable, row, "");
        level.descriptions = ReadTexts(levelTable, row, "_desc");
        // Splits at the first underscore only: 01_HOT_DOG gives HOT_DOG. Without one the whole id
        // stands in, so the remaining checks can still run on the row.
        const std::size_t underscore = level.id.find('_');
        level.result = underscore == std::string::npos ? level.id : level.id.substr(underscore + 1);
        if (!IsIdText(level.id, false) || underscore == std::string::npos || level.result.empty())
            Error(level.where, "a level id is a number, '_' and the answer id in capitals (01_DOG)");
        if (!levelIds.insert(level.id).second)
            Error(level.where, "the level id '" + level.id + "' is used twice");
        claimId(level.where, level.result);
        claimId(level.where, level.result + "_desc");
        if (!ParseInt(levelTable.Get(row, "difficulty"), level.difficulty) || level.difficulty < 0)
            Error(level.where, "the difficulty is a whole number from 0");
        if (std::find(std::begin(kCategories), std::end(kCategories), level.category) ==
            std::end(kCategories))
            Error(level.where, "unknown category '" + level.category + "'");
        if (level.picture.empty())
            Error(level.where, "no picture");
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            // The language is added to the place, since one row holds five answers and five
            // descriptions.
            const std::string where = level.where + " (" + std::string(kLanguages[l]) + ")";
            CheckAnswer(where, level.answers.text[l]);
            CheckDescription(where, level.answers.text[l], level.descriptions.text[l]);
        }
        const std::string modeName = levelTable.Get(row, "mode"), packId = levelTable.Get(row, "pack");
        // Points into the mode's pack vector. It stays valid because this loop adds only levels,
        // never modes or packs.
        PackRow* pack = nullptr;
        for (ModeRow& mode : modes) {
            if (mode.name != modeName)
                continue;
            for (PackRow& p : mode.packs) {
                if (p.packId == packId)
                    pack = &p;
            }
        }
        if (!pack) {
            Error(level.where, "no pack '" + packId + "' in the mode '" + modeName + "'");
            continue;
        }
        // Comes last because the move empties level. A level's position in the pack also decides
        // which of the two background tints it gets.
        pack->levels.push_back(std::move(level));
    }
    // Can only be judged now that both tables have been hung into the tree.
    for (const ModeRow& mode : modes) {
        if (mode.packs.empty())
            Error(mode.where, "the mode '" + mode.name + "' has no packs");
        for (const PackRow& pack : mode.packs) {
            if (pack.levels.empty())
                Error(pack.where, "the pack '" + pack.packId + "' has no levels");
        }
    }
    return modes;
}

// ---- sheet --------------------------------------------------------------------------------

std::string SheetRecord(const std::string& id, const Texts& texts) {
    // A record is "|", the id and the five texts, separated by tabs: seven fields, in the same
    // columns as the header line.
    std::string line = "|\t" + id;
    for (const std::string& text : texts.text)
        line += "\t" + text;
    return line + "\n";
}

// Header first, then all modes, all packs and all levels. The fixed order keeps the file the same
// from run to run.
std::string MakeSheet(const std::vector<ModeRow>& modes) {
    std::string sheet = "|\tID";
    for (std::string_view l : kLanguages)
        sheet += "\t" + std::string(l);
    sheet += "\n";
    for (const ModeRow& mode : modes)
        sheet += SheetRecord("gamemode_" + LowerAscii(mode.name), mode.titles);
    for (const ModeRow& mode : modes) {
        for (const PackRow& pack : mode.packs)
            sheet += SheetRecord(pack.packId, pack.titles);
    }
    for (const ModeRow& mode : modes) {
        for (const PackRow& pack : mode.packs) {
            for (const LevelRow& level : pack.levels) {
                // Two records per level: DOG holds the answers, DOG_desc the descriptions.
                sheet += SheetRecord(level.result, level.answers);
                sheet += SheetRecord(level.result + "_desc", level.descriptions);
            }
        }
    }
    return sheet;
}

// ---- content.json -------------------------------------------------------------------------

std::string PictureName(const LevelRow& level) {
    // Gives for example "01_DOG [Df=2][Ei=Words]". The name is where difficulty and category are
    // passed on: content.json has no fields for them.
    return level.id + " [Df=" + std::to_string(level.difficulty) + "][Ei=" + level.category + "]";
}

// Relative to the pictures folder. Both content.json and the drawing loop take the path from here,
// so the listed names and the written files cannot drift apart.
std::string PicturePath(const ModeRow& mode, const PackRow& pack, const LevelRow& level) {
    return mode.folder + "/" + pack.folder + "/" + PictureName(level) + ".png";
}

// Named after the mode's folder, whereas a pack's icon is named after its id.
std::string CoinIconPath(const ModeRow& mode) {
    return "icons/coin_" + mode.folder + ".png";
}
std::string PackIconPath(const PackRow& pack) {
    return "icons/" + pack.packId + ".png";
}

// ordered_json keeps keys in the order they are set, so the order of the statements here is the
// order in the file.
std::string MakeContentJson(const std::vector<ModeRow>& modes) {
    nlohmann::ordered_json doc;
    // The hand-written sheets (interface, pop-ups) and the generated one.
    doc["languageSheets"] = {"lang/ui.tsv", "lang/levels.tsv", "lang/popups.tsv"};
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const ModeRow& mode : modes) {
        nlohmann::ordered_json record;
        record["name"] = mode.name;
        record["coinIcon"] = CoinIconPath(mode);
        record["packs"] = nlohmann::ordered_json::array();
        for (const PackRow& pack : mode.packs) {
            nlohmann::ordered_json p;
            p["packId"] = pack.packId;
            p["isSecret"] = pack.secret;
            p["icon"] = PackIconPath(pack);
            p["color"] = pack.color;
            p["pictures"] = nlohmann::ordered_json::array();
            for (const LevelRow& level : pack.levels)
                p["pictures"].push_back(PicturePath(mode, pack, level));
            record["packs"].push_back(std::move(p));
        }
        records.push_back(std::move(record));
    }
    doc["gamemodes"] = std::move(records);
    for (const char* list : kDeviceLists) {
        // Set to an empty array first, so a list that no mode belongs to is written as [] and its
        // key is still present.
        doc[list] = nlohmann::ordered_json::array();
        // Walking the modes rather than the cells keeps each list in table order.
        for (const ModeRow& mode : modes) {
            if (mode.lists.count(list))
                doc[list].push_back(mode.name);
        }
    }
    return doc.dump(2) + "\n";
}

// ---- pictures -----------------------------------------------------------------------------

constexpr int kPaletteColors = 256;

// t runs from 0 for a to 1 for b; a channel going from 100 to 255 at 0.8 becomes 224. The result
// is opaque, whatever alpha the inputs have.
Color32 Mix(Color32 a, Color32 b, float t) {
    const auto lerp = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), 255};
}

// White is only a fallback: ReadContent has already refused colours that do not parse.
Color32 Hex(const std::string& text) {
    return ParseHexColor(text).value_or(Color::White()).To32();
}

// Emoji that join two pictures ("+", "=", an arrow) are drawn smaller than the pictures.
bool IsSign(const std::string& cluster) {
    // Compared byte for byte. Some entries include a variation selector, and the same sign typed
    // without it counts as a picture.
    static const std::set<std::string> signs = {"➕", "➖", "✖️", "➗", "🟰", "➡️", "⬅️", "❓"};
    return signs.count(cluster) > 0;
}

// The picture recipe: emoji separated by blanks, drawn in a row (a grid from four on), or
// "grid:N:EMOJI" for N of the same emoji, the way counting levels show them.
std::vector<std::string> ParseRecipe(const std::string& where, const std::string& recipe) {
    std::vector<std::string> clusters;
    if (recipe.starts_with("grid:")) {
        // The search starts after "grid:", so in "grid:6:EMOJI" it finds the second colon, at 6,
        // and the count is the one character between.
        const std::size_t colon = recipe.find(':', 5);
        int count = 0;
        if (colon == std::string::npos || !ParseInt(recipe.substr(5, colon - 5), count) || count < 1 ||
            count > 9) {
            Error(where, "a grid is grid:N:EMOJI with N from 1 to 9");
            // The empty list tells LevelPicture to draw no emoji; the counted error fails the run.
            return clusters;
        }
        clusters.assign(static_cast<std::size_t>(count), recipe.substr(colon + 1));
        return clusters;
    }
    std::istringstream in(recipe);
    for (std::string cluster; in >> cluster;)
        clusters.push_back(cluster);
    // Nine is what DrawRecipe's largest grid, three by three, can hold.
    if (clusters.empty() || clusters.size() > 9)
        Error(where, "a picture is 1 to 9 emoji");
    return clusters;
}

// Expects a square canvas, as only the width is read. An emoji that fails is reported and the
// others are still drawn, so one run names every emoji the font lacks.
bool DrawRecipe(const EmojiPainter& painter, PixelImage& canvas, const std::string& where,
                const std::vector<std::string>& clusters) {
    const float side = static_cast<float>(canvas.width);
    const std::size_t n = clusters.size();
    bool ok = true;
    const auto draw = [&](const std::string& cluster, float cx, float cy, float size) {
        if (!painter.DrawEmoji(canvas, cluster, cx, cy, size)) {
            Error(where, "the emoji font cannot draw '" + cluster + "'");
            ok = false;
        }
    };
    if (n <= 3) {
        // One row; signs take about half the room of a picture.
        float weights = 0;
        for (const std::string& c : clusters)
            weights += IsSign(c) ? 0.6f : 1.0f;
        // For picture, sign, picture at side 512 the weights add up to 2.6 and unit is 430.08 /
        // 2.6, about 165. The cap of 0.42 of the side matters for a picture with one sign, which
        // would otherwise get 269 and is held to 215. A lone emoji gets 307.
        const float unit = n == 1 ? side * 0.6f : std::min(side * 0.84f / weights, side * 0.42f);
        // Left edge of the centred row; x then moves on by one slot per emoji.
        float x = side / 2 - unit * weights / 2;
        for (const std::string& c : clusters) {
            const float w = unit * (IsSign(c) ? 0.6f : 1.0f);
            // Drawn smaller than the slot to leave gaps: in the same example a picture takes 149
            // of 165 pixels and the sign 65 of 99. A lone emoji needs no gap and fills its slot.
            draw(c, x + w / 2, side / 2, n == 1 ? w : w * (IsSign(c) ? 0.65f : 0.9f));
            x += w;
        }
        return ok;
    }
    // A grid of two or three columns, a short last row centred.
    const std::size_t columns = n == 4 ? 2 : 3;
    // Division rounded up: 5 emoji need 2 rows, 7 need 3.
    const std::size_t rows = (n + columns - 1) / columns;
    // Sized by the longer direction, so cells stay square and the grid keeps within 84% of the
    // side. Five emoji at side 512 give 430.08 / 3, about 143.
    const float cell = side * 0.84f / static_cast<float>(std::max(columns, rows));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = i / columns, c = i % columns;
        // The last row may be short: with 5 emoji the second row has 2. They sit half a cell left
        // and right of the centre, at about 184 and 328 on a 512 canvas.
        const std::size_t inRow = std::min(columns, n - r * columns);
        const float cx = side / 2 + (static_cast<float>(c) - (static_cast<float>(inRow) - 1) / 2) * cell;
        const float cy = side / 2 + (static_cast<float>(r) - (static_cast<float>(rows) - 1) / 2) * cell;
        draw(clusters[i], cx, cy, cell * (IsSign(clusters[i]) ? 0.5f : 0.9f));
    }
    return ok;
}

// A failed write is added to the error count, which is what main looks at in the end. The last
// argument is only the label for the progress line.
bool Save(const PixelImage& image, const fs::path& file, const std::string& shown) {
    std::string error;
    if (!EmojiPainter::SavePng(image, file, kPaletteColors, &error)) {
        Error(file.string(), "cannot write: " + error);
        return false;
    }
    std::error_code ec;
    // The error_code form does not throw; if the size cannot be read, the line just shows 0 KB.
    // Adding 512 rounds to the nearest KB, so 1536 bytes show as 2.
    const auto bytes = fs::file_size(file, ec);
    std::cout << shown << "  (" << (ec ? 0 : (bytes + 512) / 1024) << " KB)\n";
    return true;
}

// Paints from back to front: tinted tile, pale disc, emoji. With a bad recipe it still returns the
// bare tile, as the error has been counted.
PixelImage LevelPicture(const EmojiPainter& painter, const PackRow& pack, const LevelRow& level,
                        std::size_t index, int side) {
    const float s = static_cast<float>(side);
    PixelImage canvas = EmojiPainter::Canvas(side, side);
    // A soft tint of the pack's colour, a shade lighter on every other level.
    const Color32 tint = Mix(Hex(pack.color), {255, 255, 255, 255}, index % 2 ? 0.80f : 0.72f);
    EmojiPainter::FillRoundedRect(canvas, 0, 0, s, s, s * 0.12f, tint);
    const std::vector<std::string> clusters = ParseRecipe(level.where, level.picture);
    // Only a lone emoji gets the half-transparent disc. At side 512 it is about 399 pixels wide,
    // so it shows around the 307 pixel emoji.
    if (clusters.size() == 1)
        EmojiPainter::FillCircle(canvas, s / 2, s / 2, s * 0.39f, {255, 255, 255, 110});
    if (!clusters.empty())
        DrawRecipe(painter, canvas, level.where, clusters);
    return canvas;
}

// Always 256 pixels, whatever --size says. The smaller, paler disc over the full-colour one leaves
// a rim of about 18 pixels.
PixelImage PackIcon(const EmojiPainter& painter, const PackRow& pack) {
    constexpr int side = 256;
    PixelImage canvas = EmojiPainter::Canvas(side, side);
    EmojiPainter::FillCircle(canvas, side / 2.0f, side / 2.0f, side * 0.48f, Hex(pack.color));
    EmojiPainter::FillCircle(canvas, side / 2.0f, side / 2.0f, side * 0.41f,
                             Mix(Hex(pack.color), {255, 255, 255, 255}, 0.55f));
    if (!painter.DrawEmoji(canvas, pack.icon, side / 2.0f, side / 2.0f, side * 0.56f))
        Error(pack.where, "the emoji font cannot draw the icon '" + pack.icon + "'");
    return canvas;
}

PixelImage CoinIcon(const EmojiPainter& painter, const ModeRow& mode) {
    constexpr int side = 128;
    PixelImage canvas = EmojiPainter::Canvas(side, side);
    // The darker disc sits 3 pixels lower, so a thin edge shows below the coin. Its lowest point
    // is 64 + 3 + 58.9, about 126, which still fits the 128 pixel canvas.
    EmojiPainter::FillCircle(canvas, side / 2.0f, side / 2.0f + 3, side * 0.46f,
                             {185, 119, 14, 255});  // the edge
    EmojiPainter::FillCircle(canvas, side / 2.0f, side / 2.0f, side * 0.46f, {240, 180, 41, 255});
    EmojiPainter::FillCircle(canvas, side / 2.0f, side / 2.0f, side * 0.37f, {250, 206, 80, 255});
    if (!painter.DrawEmoji(canvas, mode.icon, side / 2.0f, side / 2.0f, side * 0.5f))
        Error(mode.where, "the emoji font cannot draw the coin '" + mode.icon + "'");
    return canvas;
}

// Old pictures of a mode folder go, so a renamed level leaves nothing behind.
void ClearPictures(const fs::path& folder) {
    std::error_code ec;
    // On a first run the folder does not exist yet, which is no error.
    if (!fs::is_directory(folder, ec))
        return;
    // Files are collected first and removed afterwards, because deleting entries during the walk
    // leaves it unspecified what the iterator still visits.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        // Only .png files go; other files and the folders themselves stay.
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            stale.push_back(entry.path());
    }
    for (const fs::path& file : stale)
        fs::remove(file, ec);
}

bool WriteText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    // A failure here is not tested separately: the stream below then cannot open and the file is
    // reported as not written.
    fs::create_directories(file.parent_path(), ec);
    // Binary mode keeps "\n" as it is on every platform, so the same tables give the same bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, since buffered text may only reach the disk now and a full disk
    // would show up at this point.
    out.close();
    if (!out) {
        Error(file.string(), "cannot write");
        return false;
    }
    std::cout << "wrote " << file.string() << "\n";
    return true;
}

// Returns the exit code for a bad command line, so main can return the call itself; 1 is kept for
// failures of the run.
int Usage() {
    std::cerr << "usage: make_content [--tables DIR] [--assets DIR] [--font FILE] [--size PX] [--check]\n";
    return 2;
}

}  // namespace

// ---- main ---------------------------------------------------------------------------------

int main(int argc, char** argv) {
    fs::path assets = Paths::AssetsDir();
    // Worked out from the default assets folder before the options are read, so --assets alone
    // does not move the tables.
    fs::path tables = assets.parent_path() / "tools" / "content";
    fs::path font;
    int side = 512;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that stands last without its value matches none of the branches and ends in
        // the usage text.
        if (arg == "--tables" && i + 1 < argc) {
            tables = argv[++i];
        } else if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--font" && i + 1 < argc) {
            font = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!ParseInt(argv[++i], side) || side < 64 || side > 2048)
                return Usage();
        } else if (arg == "--check") {
            checkOnly = true;
        } else {
            return Usage();
        }
    }
    // CheckAnswer repeats Layout's messages together with the table row, so echoing the log as
    // well would print them twice. It has to be off before ReadContent.
    Log::SetEchoToStderr(false);

    const std::vector<ModeRow> modes = ReadContent(tables);
    std::size_t levelCount = 0;
    for (const ModeRow& mode : modes) {
        for (const PackRow& pack : mode.packs)
            levelCount += pack.levels.size();
    }
    std::cout << "read " << modes.size() << " modes and " << levelCount << " levels from " << tables.string()
              << " (" << warnings << " warnings)\n";
    // Nothing on disk has been touched up to here, so tables with errors never cost the existing
    // pictures.
    if (errors) {
        std::cerr << "make_content: " << errors << " errors in the tables; nothing written\n";
        return 1;
    }
    // Leaves before the font is opened, so --check works on a machine without an emoji font.
    if (checkOnly)
        return 0;

    EmojiPainter painter;
    if (!painter.Open(font)) {
        std::cerr << "make_content: no colour emoji font (install fonts-noto-color-emoji or pass --font)\n";
        return 1;
    }
    std::cout << "emoji font " << painter.FontFile().string() << "\n";

    // The results of WriteText and Save are not tested one by one; their failures add to errors,
    // which is checked after the loop.
    WriteText(assets / "content" / "content.json", MakeContentJson(modes));
    WriteText(assets / "lang" / "levels.tsv", MakeSheet(modes));

    const fs::path pictures = assets / "pictures";
    std::size_t done = 0;
    const std::size_t total = levelCount;
    for (const ModeRow& mode : modes) {
        // Has to come before this mode's pictures are saved, or it would delete the new ones.
        ClearPictures(pictures / mode.folder);
        Save(CoinIcon(painter, mode), pictures / CoinIconPath(mode), "       " + CoinIconPath(mode));
        for (const PackRow& pack : mode.packs) {
            Save(PackIcon(painter, pack), pictures / PackIconPath(pack), "       " + PackIconPath(pack));
            for (std::size_t i = 0; i < pack.levels.size(); ++i) {
                const LevelRow& level = pack.levels[i];
                const std::string path = PicturePath(mode, pack, level);
                std::string counter = std::to_string(++done);
                // Pads to three places so the progress lines align: "  7", " 42", "100". The size
                // test keeps the unsigned subtraction from wrapping once the counter reaches four
                // digits.
                counter = std::string(counter.size() < 3 ? 3 - counter.size() : 0, ' ') + counter;
                Save(LevelPicture(painter, pack, level, i, side), pictures / path,
                     "[" + counter + "/" + std::to_string(total) + "] " + path);
            }
        }
    }
    // Catches faults found while drawing or writing, such as a bad recipe or an emoji the font
    // lacks. Files written by then stay in place.
    if (errors) {
        std::cerr << "make_content: " << errors << " errors\n";
        return 1;
    }
    std::cout << "done: " << total << " pictures\n";
    return 0;
}
