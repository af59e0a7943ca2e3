/*
 * Generates a complete assets folder of any size in the temporary directory: content file,
 * language sheets, icons and level pictures. The constructor writes everything and notes which
 * level ids count as completed; SeedProgress later stores those ids in Prefs. OfSize is the shared
 * way in: it builds a set on first request and hands out the same one afterwards, so repeated runs
 * do not pay for the writing again. The folder is deleted with its object, for shared sets at
 * program exit.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/Prefs.h"
#include "platform/render/EmojiPainter.h"
#include "platform/render/TextureStore.h"

namespace halvory::bench {

// The assets folder of the large set, written once; a third of the levels completed. Level
// pictures are empty files (start-up only locates them); the pictures start-up decodes (coin
// and pack icons, the first level) are real.
class LargeContent {
public:
    static constexpr int kLevels = 100;  // per pack

    LargeContent(int modes, int packCount) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "halvory-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root_ = pattern;
        // One flat 64x64 image, four bytes a pixel (16,384 bytes), saved for every coin and pack
        // icon.
        const PixelImage icon{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0xC0)};
        fs::create_directories(root_ / "pictures" / "icons");
        std::string levelsSheet = kHeader;
        // About 120 bytes a level, a rough guess that saves regrowing; the string still grows if
        // rows are longer. The cast comes first so the whole product is computed in size_t.
        levelsSheet.reserve(static_cast<std::size_t>(modes) * packCount * kLevels * 120);
        nlohmann::json doc;
        doc["languageSheets"] = {"lang/ui.tsv", "lang/levels.tsv"};
        nlohmann::json names = nlohmann::json::array();
        for (int m = 0; m < modes; ++m) {
            const std::string mode = "Mode" + std::to_string(m);
            const std::string coin = "icons/coin" + std::to_string(m) + ".png";
            EmojiPainter::SavePng(icon, root_ / "pictures" / coin);
            levelsSheet += Record("gamemode_mode" + std::to_string(m), "Mode " + std::to_string(m));
            nlohmann::json packs = nlohmann::json::array();
            for (int p = 0; p < packCount; ++p) {
                const fs::path folder = root_ / "pictures" / mode / std::to_string(p);
                fs::create_directories(folder);
                const std::string packIcon =
                    "icons/pack" + std::to_string(m) + "_" + std::to_string(p) + ".png";
                EmojiPainter::SavePng(icon, root_ / "pictures" / packIcon);
                nlohmann::json pictures = nlohmann::json::array();
                for (int l = 0; l < kLevels; ++l) {
                    const std::string answer =
                        "M" + std::to_string(m) + "P" + std::to_string(p) + "L" + std::to_string(l);
                    // The file name up to its first space, such as "3_M0P0L3"; the same text is
                    // the Prefs key that marks the level completed.
                    const std::string id = std::to_string(l) + "_" + answer;
                    const std::string file = id + " [Df=" + std::to_string(l % 8) + "][Ei=Words].png";
                    // The whole first pack of the first mode gets real 512x512 pictures, about 1
                    // MB each before compression.
                    if (m == 0 && p == 0) {
                        EmojiPainter::SavePng(
                            PixelImage{512, 512, std::vector<std::uint8_t>(512 * 512 * 4, 0x80)},
                            folder / file);
                    } else {
                        // Opening the temporary stream creates the empty file, and it closes again
                        // at the end of the statement.
                        std::ofstream(folder / file);
                    }
                    pictures.push_back(mode + "/" + std::to_string(p) + "/" + file);
                    levelsSheet += Record(answer, "HOT AIR BALLOON " + answer);
                    // Levels 0, 3, ... 99 make 34 of each 100, so 2,000 levels give 680 completed.
                    if (l % 3 == 0)
                        completed_.push_back(id);
                }
                // Pack ids start again at pack_0 in each mode, so these rows repeat from mode to
                // mode with the same text.
                levelsSheet += Record("pack_" + std::to_string(p), "Pack " + std::to_string(p));
                packs.push_back({{"packId", "pack_" + std::to_string(p)},
                                 {"isSecret", p == packCount - 1},
                                 {"icon", packIcon},
                                 {"color", "#FF5555"},
                                 {"pictures", pictures}});
            }
            doc["gamemodes"].push_back({{"name", mode}, {"coinIcon", coin}, {"packs", packs}});
            names.push_back(mode);
        }
        // Both device lists name every mode, so the size of the set does not depend on the device.
        doc["pcGamemodes"] = names;
        doc["mobileGamemodes"] = names;
        fs::create_directories(root_ / "content");
        std::ofstream(root_ / "content/content.json") << doc.dump(1);
        fs::create_directories(root_ / "lang");
        std::ofstream(root_ / "lang/levels.tsv") << levelsSheet;
        std::ofstream(root_ / "lang/ui.tsv")
            << kHeader << Record("Privacy_Title", "Privacy")
            << Record("Privacy_Body", "We keep your progress.") << Record("Privacy_Link", "Privacy policy")
            << Record("Privacy_Accept", "Accept");
    }
    // Built once per size and kept for the run: `levels` in packs of 100, 10 packs a mode (100
    // from 200,000 levels on).
    static const LargeContent& OfSize(int levels) {
        // Held by pointer, so the returned references stay valid while other sizes are added.
        static std::map<int, std::unique_ptr<LargeContent>> made;
        auto& content = made[levels];
        if (!content) {
            const int packs = levels >= 200000 ? 100 : 10;
            // 2,000 levels make 2 modes of 10 packs, 20,000 make 20 of 10, and 200,000 make 20 of
            // 100. Other sizes round down to whole modes, with one mode as the least: 2,500 also
            // gives 2.
            content = std::make_unique<LargeContent>(std::max(1, levels / (packs * kLevels)), packs);
        }
        return *content;
    }

    // Two objects with one folder would delete it under each other.
    LargeContent(const LargeContent&) = delete;
    LargeContent& operator=(const LargeContent&) = delete;
    ~LargeContent() {
        std::error_code ec;
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& Root() const { return root_; }

    // Fresh progress for a run: a third of the levels completed, no stored language.
    void SeedProgress() const {
        // Clears first, so nothing an earlier run stored is left over.
        Prefs::DeleteAll();
        for (const std::string& id : completed_)
            Prefs::SetInt(id, 1);
    }

private:
    static constexpr const char* kHeader = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n";
    // One sheet row in the column order of kHeader. The suffixes make the text differ by language.
    static std::string Record(const std::string& id, const std::string& text) {
        return "|\t" + id + "\t" + text + "\t" + text + " ES\t" + text + " PT\t" + text + " IT\t" + text +
               " FR\n";
    }

    std::filesystem::path root_;
    std::vector<std::string> completed_;
};

}  // namespace halvory::bench
