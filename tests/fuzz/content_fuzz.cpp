// libFuzzer entry for content.json: the content is authored outside the code and may be
// anything, down to a file that is not JSON at all.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "content/ContentLoader.h"

namespace {

namespace fs = std::filesystem;

// Loads each input twice through ContentLoader. First the raw bytes are parsed as they are, and
// whatever comes back must keep the general rules of CheckContent: unique named records, files
// inside the assets folder, lists that point only at loaded records. Then the input is cut into
// names and a bit field, a valid document is built from them, and the result is compared with a
// prediction made alongside. Both passes share one temporary assets folder, whose pictures are
// listed here in the same order as kIds below.
constexpr std::array<const char*, 3> kPictures = {"a.png", "sub/02_B [Df=1].png", "sub/c.png"};
constexpr const char* kSheet = "lang/ui.tsv";

// An assets folder with a few real files, so entries can point at something; gone at exit.
class AssetsRoot {
public:
    AssetsRoot() {
        // The process id keeps fuzzers running side by side from sharing a folder and deleting
        // each other's files.
        path_ = fs::temp_directory_path() / ("halvory-fuzz-content-" + std::to_string(::getpid()));
        for (const char* picture : kPictures) {
            // A stream does not create folders, and two of the pictures lie in "sub".
            fs::create_directories((path_ / "pictures" / picture).parent_path());
            // Opening the stream creates the file, and the temporary closes it at the end of the
            // statement. Empty is enough, since the checks here only ask for a regular file.
            std::ofstream(path_ / "pictures" / picture) << "";
        }
        fs::create_directories(path_ / "lang");
        std::ofstream(path_ / kSheet) << "";
    }
    ~AssetsRoot() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& Root() {
    // Created on the first call and reused for later inputs, so the files are not written again
    // for each one.
    static const AssetsRoot root;
    return root.Path();
}

// An accepted file is a real file inside `folder`, named without tricks; a level's missing
// picture keeps its place as a placeholder, still inside.
void CheckInside(const fs::path& path, const fs::path& folder, bool mayBeMissing = false) {
    const std::string text = path.string();
    // System calls stop at a NUL, so a path holding one would open a different file from the one
    // its text names.
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    // The closing slash keeps a sibling such as "pictures2" from passing as "pictures".
    const std::string prefix = folder.string() + "/";
    FUZZ_CHECK(text.compare(0, prefix.size(), prefix) == 0);
    // The prefix alone would let "pictures/../lang/ui.tsv" through, so no step below the folder
    // may be "..".
    for (const auto& part : path.lexically_relative(folder))
        FUZZ_CHECK(part != "..");
    std::error_code ec;
    FUZZ_CHECK(mayBeMissing || fs::is_regular_file(path, ec));
}

void CheckList(const halvory::ContentSet& content, const std::vector<halvory::PackSpawner*>& list) {
    std::set<const halvory::PackSpawner*> seen;
    for (const halvory::PackSpawner* mode : list) {
        FUZZ_CHECK(seen.insert(mode).second);
        // Compared by address: a list borrows its records from content.records, and an equal copy
        // would not do.
        FUZZ_CHECK(std::any_of(content.records.begin(), content.records.end(),
                               [&](const auto& record) { return record.get() == mode; }));
    }
}

void CheckContent(const halvory::ContentSet& content) {
    FUZZ_CHECK(content.assetsRoot == Root());
    std::set<std::string> names;
    for (const auto& record : content.records) {
        // The null test comes first, as the name is read through the pointer.
        FUZZ_CHECK(record != nullptr && !record->name.empty());
        FUZZ_CHECK(names.insert(record->name).second);
        const fs::path pictures = Root() / "pictures";
        if (!record->coinIcon.IsEmpty())
            CheckInside(record->coinIcon.Path(), pictures);
        for (const halvory::NuevoPack& pack : record->listaPacks) {
            if (!pack.iconoPack.IsEmpty())
                CheckInside(pack.iconoPack.Path(), pictures);
            for (const halvory::Picture& picture : pack.imagenesPack)
                CheckInside(picture.Path(), pictures, picture.IsPlaceholder());
        }
    }
    for (const fs::path& sheet : content.languageSheets)
        CheckInside(sheet, Root());
    for (const auto* list : {&content.pcGamemodes, &content.mobileGamemodes, &content.pcAfkGamemodes,
                             &content.mobileAfkGamemodes, &content.onlyEmojisAfkGamemode})
        CheckList(content, *list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    using nlohmann::json;
    fuzz::QuietLog();
    const std::string_view input = fuzz::AsText(data, size);
    CheckContent(ContentLoader::Parse(input, Root()));

    // A well-formed document built from the input loads its records as written.
    const auto pieces = fuzz::Pieces(input, 4);
    // At most four pieces: up to three names, then the bits. Without a 0xFF in the input there are
    // no names and the document has no gamemodes.
    const uint64_t bits = fuzz::Bits(pieces.back(), 8);
    json doc = {{"languageSheets", json::array({kSheet})}, {"gamemodes", json::array()}};
    std::vector<std::string> expected;
    std::vector<std::size_t> pictureCounts;
    // A level id (the picture's name before its tags) is taken once in the whole document.
    constexpr std::array<const char*, 3> kIds = {"a", "02_B", "c"};
    std::set<std::string> usedIds;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string name(pieces[i]);
        // Each name has its own byte: the low two bits are the count, the next pairs pick
        // pictures. 0xE6 gives count 2, then picks 1 and 2; a pick of 3 wraps to 0.
        const std::size_t count = bits >> (8 * i) & 3;
        json pictures = json::array();
        std::vector<std::size_t> chosen;
        for (std::size_t p = 0; p < count; ++p) {
            chosen.push_back((bits >> (8 * i + 2 + 2 * p) & 3) % kPictures.size());
            pictures.push_back(kPictures[chosen.back()]);
        }
        const json pack = {{"packId", name}, {"pictures", pictures}};
        doc["gamemodes"].push_back({{"name", name}, {"packs", json::array({pack})}});
        // Empty and repeated names go into the document but are expected to be dropped, so their
        // pictures must not claim level ids either.
        if (!name.empty() && std::find(expected.begin(), expected.end(), name) == expected.end()) {
            expected.push_back(name);
            std::size_t kept = 0;
            // Ids stay taken across records: if the first picks "a.png" twice it keeps one, and a
            // later record picking it keeps none.
            for (std::size_t c : chosen)
                kept += usedIds.insert(kIds[c]).second ? 1 : 0;
            pictureCounts.push_back(kept);
        }
    }
    doc["pcGamemodes"] = json(expected);
    doc["mobileGamemodes"] = json::array();
    std::string text;
    try {
        text = doc.dump();
    } catch (const json::exception&) {
        return 0;  // a name that is not UTF-8 has no JSON form
    }
    const ContentSet content = ContentLoader::Parse(text, Root());
    CheckContent(content);
    FUZZ_CHECK(content.records.size() == expected.size());
    FUZZ_CHECK(content.pcGamemodes.size() == expected.size());
    FUZZ_CHECK(content.languageSheets.size() == 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(content.records[i]->name == expected[i]);
        // The list was written in the order of the records, so the same index must give the very
        // same object.
        FUZZ_CHECK(content.pcGamemodes[i] == content.records[i].get());
        FUZZ_CHECK(content.records[i]->listaPacks.size() == 1);
        FUZZ_CHECK(content.records[i]->listaPacks[0].packId == expected[i]);
        FUZZ_CHECK(content.records[i]->listaPacks[0].imagenesPack.size() == pictureCounts[i]);
    }
    return 0;
}
