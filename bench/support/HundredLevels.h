/*
 * Builds a temporary assets folder that mirrors the shipped one through symbolic links and adds
 * one pack of its own: linked pictures, a language sheet and a rewritten content file. The
 * constructor does all the work and gives up early when a step it depends on fails, which leaves
 * the pack index at -1. Callers therefore check ready() before they use the folder or the index.
 * The folder lives as long as the object.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/ContentLoader.h"
#include "platform/device/Paths.h"

namespace halvory::bench {

// The shipped assets with one more pack ("pack_bench") in the first game mode: 100 levels
// whose pictures are the shipped animal pictures over and over, linked under names of their
// own (a level's id is its picture's name). Removed when done.
class HundredLevels {
public:
    static constexpr int kLevels = 100;
    // Serves as the pack's id in the content file and as its row id in the language sheet; the two
    // must match.
    static constexpr const char* kPack = "pack_bench";

    HundredLevels() {
        namespace fs = std::filesystem;
        const fs::path shipped = Paths::AssetsDir();
        std::string pattern = (fs::temp_directory_path() / "halvory-levels-XXXXXX").string();
        // mkdtemp creates the folder and fills in the X's in place. On failure root_ stays empty
        // and the destructor has nothing to remove.
        if (!mkdtemp(pattern.data()))
            return;
        root_ = pattern;
        std::error_code ec;
        // Real folders, because each of them gets a file of its own; the shipped entries are
        // linked one by one beside it.
        for (const char* dir : {"pictures/bench", "content", "lang"})
            fs::create_directories(root_ / dir, ec);
        fs::create_directory_symlink(shipped / "sounds", root_ / "sounds", ec);
        for (const auto& entry : fs::directory_iterator(shipped / "pictures", ec))
            fs::create_directory_symlink(entry.path(), root_ / "pictures" / entry.path().filename(), ec);
        for (const auto& entry : fs::directory_iterator(shipped / "lang", ec))
            fs::create_symlink(entry.path(), root_ / "lang" / entry.path().filename(), ec);
        std::vector<fs::path> animals;
        for (const auto& entry : fs::directory_iterator(shipped / "pictures/classic/animals", ec))
            if (entry.path().extension() == ".png")
                animals.push_back(entry.path());
        // Directory order is unspecified; sorting gives each level the same picture on every run.
        std::sort(animals.begin(), animals.end());
        if (animals.empty())
            return;

        std::string sheet = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n" + Row(kPack, "Hundred");
        nlohmann::json pictures = nlohmann::json::array();
        for (int l = 1; l <= kLevels; ++l) {
            const fs::path& picture = animals[static_cast<std::size_t>(l - 1) % animals.size()];
            // "07_BUTTERFLY [Df=2][Ei=None]" -> "BUTTERFLY"
            const std::string stem = picture.stem().string();
            // Without an underscore find returns npos, and npos + 1 wraps to 0, so the word starts
            // at the beginning. In the example above, from = 3 and the space is at 12, which gives
            // 9 letters.
            const std::size_t from = stem.find('_') + 1;
            const std::string word = stem.substr(from, stem.find(' ') - from);
            const std::string answer = "BENCH" + std::to_string(l);
            std::string number = std::to_string(l);
            // Pads to three digits: 7 becomes "007", 100 stays. The min keeps the subtraction from
            // wrapping below zero.
            number.insert(0, 3 - std::min<std::size_t>(3, number.size()), '0');
            const std::string file =
                number + "_" + answer + " [Df=" + std::to_string(l % 4) + "][Ei=None].png";
            fs::create_symlink(picture, root_ / "pictures/bench" / file, ec);
            pictures.push_back("bench/" + file);
            sheet += Row(answer, word);
        }
        std::ofstream(root_ / "lang/bench.tsv") << sheet;

        std::ifstream in(shipped / ContentLoader::kContentFile);
        // With exceptions off, a missing or broken file gives a discarded value, which the
        // is_object test below turns away.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc["gamemodes"].is_array() || doc["gamemodes"].empty())
            return;
        doc["languageSheets"].push_back("lang/bench.tsv");
        nlohmann::json& first = doc["gamemodes"][0];
        // Read before the push, so the old size is the new pack's index.
        packIndex_ = static_cast<int>(first["packs"].size());
        first["packs"].push_back({{"packId", kPack},
                                  {"isSecret", false},
                                  {"icon", first["packs"][0].value("icon", "")},
                                  {"color", "#55AAFF"},
                                  {"pictures", pictures}});
        std::ofstream(root_ / ContentLoader::kContentFile) << doc.dump(1);
    }
    ~HundredLevels() {
        std::error_code ec;
        // remove_all deletes the links themselves and does not follow them, so the shipped assets
        // stay.
        if (!root_.empty())
            std::filesystem::remove_all(root_, ec);
    }
    // A copy would remove the same folder a second time, under the other object.
    HundredLevels(const HundredLevels&) = delete;
    HundredLevels& operator=(const HundredLevels&) = delete;

    bool ready() const { return packIndex_ >= 0; }
    const std::filesystem::path& Root() const { return root_; }
    int PackIndex() const { return packIndex_; }

private:
    static std::string Row(const std::string& id, const std::string& text) {
        return "|\t" + id + "\t" + text + "\t" + text + "\t" + text + "\t" + text + "\t" + text + "\n";
    }

    std::filesystem::path root_;
    int packIndex_ = -1;
};

}  // namespace halvory::bench
