/*
 * Turns the JSON content document into a ContentSet. Load reads the file into text and hands it to
 * Parse, which replaces oversized numbers, parses the JSON and lets a Reader fill the set. The
 * Reader goes top down through sheets, game modes, packs and pictures, then resolves the device
 * lists by name, so the modes have to be read before the lists. A fault in one entry is logged and
 * costs at most that entry, while a document that yields no game mode comes back with `unusable`
 * set. Duplicate ids and folder listings are tracked in the Reader and last for one document.
 */
#include "content/ContentLoader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "content/Level.h"
#include "platform/device/Paths.h"
#include "platform/log/Log.h"
#include "platform/render/Color.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kFileLabel = "content.json";
constexpr std::string_view kPicturesFolder = "pictures";

// Logged as a warning because reading goes on after it; the failures that make the whole content
// unusable are logged as errors instead.
void Fault(const std::string& place, const std::string& what) {
    Log::Warning(std::string(kFileLabel) + ": " + place + ": " + what);
}

std::string TypeName(const json& value) {
    return value.type_name();
}

// The error_code overload keeps a failed query, such as a folder without access, from throwing; it
// simply counts as no file.
bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Fields not in `known` are most likely misspelt ones, whose value would be lost unseen.
void WarnUnknownFields(const json& object, const std::string& place,
                       std::initializer_list<std::string_view> known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (std::string_view k : known)
            found = found || it.key() == k;
        if (!found)
            Fault(place, "unknown field '" + it.key() + "'");
    }
}

// Where a level's picture is named; the place text is made only for a log line.
struct PictureAt {
    // Zero-based positions in the JSON lists, the same ones the log prints. One of these is stored
    // for each level id, which is cheaper than storing the finished text for thousands of levels.
    std::size_t mode = 0, pack = 0, picture = 0;

    std::string PackPlace() const {
        return "gamemodes[" + std::to_string(mode) + "].packs[" + std::to_string(pack) + "]";
    }
    std::string Place() const { return PackPlace() + ".pictures[" + std::to_string(picture) + "]"; }
};

// Walks one parsed document and writes into the ContentSet it was given. It keeps references to
// the root path and the set, so both must outlive it, and its id tables assume a single Read per
// instance.
class Reader {
public:
    Reader(const fs::path& root, ContentSet& out)
        : root_(root), out_(out), picturesFolder_((root / kPicturesFolder).native()) {}

    // False when the document is not an object at all (logged).
    bool Read(const json& doc) {
        if (!doc.is_object()) {
            Log::Error(std::string(kFileLabel) + ": the top level is " + TypeName(doc) + ", not an object");
            return false;
        }
        WarnUnknownFields(doc, "top level",
                          {"languageSheets", "gamemodes", "pcGamemodes", "mobileGamemodes", "pcAfkGamemodes",
                           "mobileAfkGamemodes", "onlyEmojisAfkGamemode"});
        ReadSheets(doc);
        // Must come before ReadGamemodes, which fills the table. The count may be too high, since
        // refused entries are included, but it is just a size hint.
        levelIds_.reserve(CountPictures(doc));
        // Creates the records that the ReadList calls below look up by name. Run after them, it
        // would leave the lists with nothing to find.
        ReadGamemodes(doc);
        ReadList(doc, "pcGamemodes", out_.pcGamemodes, true);
        ReadList(doc, "mobileGamemodes", out_.mobileGamemodes, true);
        // The AFK lists pass false and may be left out without a log line; the two lists above are
        // expected, so their absence is reported.
        ReadList(doc, "pcAfkGamemodes", out_.pcAfkGamemodes, false);
        ReadList(doc, "mobileAfkGamemodes", out_.mobileAfkGamemodes, false);
        ReadList(doc, "onlyEmojisAfkGamemode", out_.onlyEmojisAfkGamemode, false);
        return true;
    }

private:
    // How many level pictures the document names at most, so their ids are kept without
    // growing the table again and again.
    static std::size_t CountPictures(const json& doc) {
        std::size_t count = 0;
        auto modes = doc.find("gamemodes");
        if (modes == doc.end() || !modes->is_array())
            return 0;
        for (const json& mode : *modes) {
            // A mode that is not an object gives its own end() here and is skipped by the next
            // check. Nothing is logged while counting, because ReadGamemode reports the same fault
            // later. Packs are handled the same way below.
            auto packs = mode.is_object() ? mode.find("packs") : mode.end();
            if (packs == mode.end() || !packs->is_array())
                continue;
            for (const json& pack : *packs) {
                auto pictures = pack.is_object() ? pack.find("pictures") : pack.end();
                if (pictures != pack.end() && pictures->is_array())
                    count += pictures->size();
            }
        }
        return count;
    }

    // A string field; absent gives nullopt silently, another type is logged.
    std::optional<std::string> String(const json& object, const char* key, const std::string& place) {
        auto it = object.find(key);
        if (it == object.end())
            return std::nullopt;
        if (!it->is_string()) {
            Fault(place + "." + key, "not a string");
            return std::nullopt;
        }
        return it->get<std::string>();
    }

    // A picture entry: located under pictures/, and there.
    std::optional<fs::path> PicturePath(const std::string& entry, const std::string& place) {
        auto path = ContentLoader::Resolve(root_, kPicturesFolder, entry);
        if (!path) {
            Fault(place, "'" + entry + "' is not a path inside the pictures folder");
            return std::nullopt;
        }
        if (!IsListedFile(*path)) {
            Fault(place, "missing file " + path->string());
            return std::nullopt;
        }
        return path;
    }

    // Whether `path` is a regular file, from one listing of its folder: a large set names
    // many thousands of pictures in a few folders. A folder that cannot be listed is asked
    // file by file.
    bool IsListedFile(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string_view name =
            slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
        // The slash stays on the folder part: "/a/pictures/x/1.png" splits into "/a/pictures/x/"
        // and "1.png". A file directly under the root therefore gets "/" as its folder rather than
        // an empty string. A path without a slash is looked up in the current directory.
        const std::string_view folderPath =
            slash == std::string::npos ? std::string_view(".") : std::string_view(path).substr(0, slash + 1);
        // Pictures come folder by folder: the last one is most likely the next one.
        if (!lastFolder_ || lastFolderPath_ != folderPath) {
            lastFolderPath_ = folderPath;
            // try_emplace lists a folder on its first use and finds the earlier listing
            // afterwards. Pointers to the elements of an unordered_map survive a rehash, so
            // lastFolder_ stays valid as more folders are added.
            auto [folder, fresh] = folders_.try_emplace(lastFolderPath_);
            lastFolder_ = &folder->second;
            if (fresh) {
                std::error_code ec;
                fs::directory_iterator it(fs::path(lastFolderPath_), ec), end;
                for (; !ec && it != end; it.increment(ec)) {
                    // Kept apart from `ec`, so one entry whose type cannot be read is left out
                    // without ending the listing of the others.
                    std::error_code typeError;
                    if (it->is_regular_file(typeError))
                        lastFolder_->files.insert(it->path().filename().native());
                }
                // An error on opening or part way through leaves `listed` false. The names
                // gathered so far are then ignored, as a partial listing would report existing
                // files as missing.
                lastFolder_->listed = !ec;
            }
        }
        if (!lastFolder_->listed)
            return IsFile(path);
        return lastFolder_->files.find(std::string(name)) != lastFolder_->files.end();
    }
    bool IsListedFile(const fs::path& path) { return IsListedFile(path.native()); }

    // Resolve on text, for the many level pictures: the same rules, without a path object.
    std::optional<std::string> ResolvePicture(std::string_view entry) const {
        if (entry.empty() || entry.find('\0') != std::string_view::npos || entry.front() == '/')
            return std::nullopt;
        // Checks the text between slashes piece by piece: "a/../b" gives "a" and then "..", and is
        // refused, while "a..b" is a single piece and passes. The <= lets the empty piece after a
        // trailing slash through the loop, and start then passes size() and ends it.
        for (std::size_t start = 0; start <= entry.size();) {
            std::size_t end = entry.find('/', start);
            if (end == std::string_view::npos)
                end = entry.size();
            if (entry.substr(start, end - start) == "..")
                return std::nullopt;
            start = end + 1;
        }
        std::string path;
        path.reserve(picturesFolder_.size() + 1 + entry.size());  // kept per level: no spare room
        path += picturesFolder_;
        path += '/';
        path += entry;
        return path;
    }

    // A level of a pack, in its place. Its id is the key of its completion, so an id already
    // used anywhere is refused; a missing file keeps its place (the play order of the pack
    // depends on the count) and draws as a placeholder.
    void AddLevelPicture(NuevoPack& pack, const std::string& entry, const PictureAt& at) {
        std::optional<std::string> path = ResolvePicture(entry);
        if (!path) {
            Fault(at.Place(), "'" + entry + "' is not a path inside the pictures folder");
            return;
        }
        // The id is claimed before the file is looked for, so a level with a missing picture still
        // reserves its id and a later entry with the same id is refused.
        std::string id = Level::IdOf(Picture(*path));
        const auto [first, fresh] = levelIds_.emplace(std::move(id), at);
        if (!fresh) {
            // The message takes the id from the table entry, because `id` was moved into emplace
            // and may be empty even when nothing was inserted. The first use wins, wherever in the
            // document it stands.
            Fault(at.Place(), "level id '" + first->first + "' is already used at " + first->second.Place() +
                                  "; this picture is left out");
            return;
        }
        if (!IsListedFile(*path)) {
            // `*path` is used in the message first and moved into the placeholder after it;
            // swapping the two would log an emptied path.
            Fault(at.Place(),
                  "missing file " + *path + "; the level keeps its place with a placeholder picture");
            pack.imagenesPack.push_back(Picture::Placeholder(std::move(*path)));
            return;
        }
        pack.imagenesPack.emplace_back(std::move(*path));
    }

    void ReadSheets(const json& doc) {
        auto it = doc.find("languageSheets");
        if (it == doc.end()) {
            // A missing or malformed sheet list is only a fault: the game modes are still read and
            // the content can still be played.
            Fault("languageSheets", "missing");
            return;
        }
        if (!it->is_array()) {
            Fault("languageSheets", "not a list");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string place = "languageSheets[" + std::to_string(i) + "]";
            const json& entry = (*it)[i];
            if (!entry.is_string()) {
                Fault(place, "not a string");
                continue;
            }
            // With an empty folder the entry is resolved against the assets root itself, unlike
            // pictures, which are resolved under the pictures folder.
            auto path = ContentLoader::Resolve(root_, {}, entry.get<std::string>());
            if (!path) {
                Fault(place, "'" + entry.get<std::string>() + "' is not a path inside the assets folder");
            } else if (!IsListedFile(*path)) {
                Fault(place, "missing file " + path->string());
            } else {
                out_.languageSheets.push_back(*path);
            }
        }
    }

    void ReadGamemodes(const json& doc) {
        auto it = doc.find("gamemodes");
        // Leaves the set without records in both cases, which Parse then reports as unusable
        // content.
        if (it == doc.end() || !it->is_array()) {
            Fault("gamemodes", it == doc.end() ? "missing" : "not a list");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i)
            ReadGamemode((*it)[i], i);
    }

    void ReadGamemode(const json& record, std::size_t modeAt) {
        const std::string place = "gamemodes[" + std::to_string(modeAt) + "]";
        if (!record.is_object()) {
            Fault(place, "not an object");
            return;
        }
        WarnUnknownFields(record, place, {"name", "coinIcon", "packs"});
        auto name = String(record, "name", place);
        if (!name || name->empty()) {
            Fault(place, "no name; the game mode is left out");
            return;
        }
        // The device lists refer to modes by name, so a name must lead to one record. The
        // comparison is exact, including case and spaces, and the first definition is kept.
        if (out_.FindRecord(*name)) {
            Fault(place, "a game mode named '" + *name + "' is already defined; this one is left out");
            return;
        }
        // Added before its icon and packs are read, so a mode with faulty packs still exists and
        // can be listed. The pointer stays good as more modes are added, because the set holds
        // each record through a unique_ptr.
        PackSpawner* mode = out_.AddRecord(*name);
        // Pack ids need to be unique within one mode only, so another mode may use the same ones.
        // Level ids are not cleared here, since they are unique across the whole document.
        packIds_.clear();
        if (auto icon = String(record, "coinIcon", place)) {
            if (auto path = PicturePath(*icon, place + ".coinIcon"))
                mode->coinIcon = Picture(*path);
        }
        auto packs = record.find("packs");
        if (packs == record.end())
            return;
        if (!packs->is_array()) {
            Fault(place + ".packs", "not a list");
            return;
        }
        for (std::size_t p = 0; p < packs->size(); ++p) {
            ReadPack((*packs)[p], PictureAt{modeAt, p, 0}, *mode);
        }
    }

    void ReadPack(const json& record, PictureAt at, PackSpawner& mode) {
        const std::string place = at.PackPlace();
        if (!record.is_object()) {
            Fault(place, "not an object");
            return;
        }
        WarnUnknownFields(record, place, {"packId", "isSecret", "icon", "color", "pictures"});
        NuevoPack pack;
        if (auto id = String(record, "packId", place)) {
            pack.packId = *id;
            // Two packs of one mode with one id would show one title twice.
            const auto [first, fresh] = packIds_.emplace(Trim(*id), place);
            // Compared after trimming, so "7" and " 7" clash, although packId was given the
            // untrimmed text. Two empty ids clash as well. A pack with no packId field skips this
            // check and is kept.
            if (!fresh) {
                Fault(place, "pack id '" + Trim(*id) + "' is already used at " + first->second +
                                 "; this pack is left out");
                return;
            }
        }
        if (auto secret = record.find("isSecret"); secret != record.end()) {
            if (secret->is_boolean()) {
                pack.isSecret = secret->get<bool>();
            } else {
                Fault(place + ".isSecret", "not true or false");
            }
        }
        if (auto icon = String(record, "icon", place)) {
            if (auto path = PicturePath(*icon, place + ".icon"))
                pack.iconoPack = Picture(*path);
        }
        if (auto color = String(record, "color", place)) {
            // A text that does not parse as a colour leaves colorPack as NuevoPack initialised it;
            // the pack itself is kept.
            if (auto parsed = ParseHexColor(*color)) {
                pack.colorPack = *parsed;
            } else {
                Fault(place + ".color", "'" + *color + "' is not a colour like #RRGGBB");
            }
        }
        if (auto pictures = record.find("pictures"); pictures != record.end()) {
            if (!pictures->is_array()) {
                Fault(place + ".pictures", "not a list");
            } else {
                pack.imagenesPack.reserve(pictures->size());
                for (std::size_t i = 0; i < pictures->size(); ++i) {
                    // `at` is this call's own copy, so changing it does not affect the caller. It
                    // counts entries of the JSON list, skipped ones included, so a logged position
                    // matches the file even when imagenesPack has fewer items.
                    at.picture = i;
                    const json& entry = (*pictures)[i];
                    if (!entry.is_string()) {
                        Fault(at.Place(), "not a string");
                        continue;
                    }
                    AddLevelPicture(pack, entry.get_ref<const std::string&>(), at);
                }
            }
        }
        // Reached even when the pack has no usable picture, so an empty pack can end up in the
        // mode. Only a record that is not an object or a repeated pack id keeps a pack out.
        mode.listaPacks.push_back(std::move(pack));
    }

    void ReadList(const json& doc, const char* key, std::vector<PackSpawner*>& list, bool expected) {
        auto it = doc.find(key);
        if (it == doc.end()) {
            if (expected)
                Fault(key, "missing");
            return;
        }
        if (!it->is_array()) {
            Fault(key, "not a list");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string place = std::string(key) + "[" + std::to_string(i) + "]";
            const json& entry = (*it)[i];
            if (!entry.is_string()) {
                Fault(place, "not a string");
                continue;
            }
            const std::string name = entry.get<std::string>();
            // The list receives a pointer to the record owned by the set, not a copy, so a mode
            // named in several lists is one shared object. List order follows the document, with
            // unknown and repeated names left out.
            PackSpawner* mode = out_.FindRecord(name);
            if (!mode) {
                Fault(place, "no game mode named '" + name + "'");
            } else if (std::find(list.begin(), list.end(), mode) != list.end()) {
                Fault(place, "'" + name + "' is listed twice; kept once");
            } else {
                list.push_back(mode);
            }
        }
    }

    struct Folder {
        bool listed = false;
        std::unordered_set<std::string> files;  // regular files, by name
    };

    const fs::path& root_;
    ContentSet& out_;
    std::unordered_map<std::string, PictureAt> levelIds_;  // id -> where it was first used
    std::map<std::string, std::string> packIds_;           // of the mode being read
    std::unordered_map<std::string, Folder> folders_;      // listed so far, by path
    std::string picturesFolder_;
    // Names the folder that lastFolder_ points to. The two change together, and the path means
    // nothing while the pointer is null.
    std::string lastFolderPath_;
    Folder* lastFolder_ = nullptr;
};

// nlohmann refuses a whole document over one number too large for a double; such a number
// (never valid in this file) becomes null, so only the value holding it is refused.
std::string WithoutHugeNumbers(std::string_view text) {
    // Copies the text through a small scanner that tells strings from the rest, so digits inside a
    // string are left alone. For example, {"a": 1e999, "b": 2} becomes {"a": null, "b": 2}, and
    // the field "a" then fails its own type check.
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n')
            ++line;
        if (inString) {
            out += c;
            // A backslash and the character after it are copied as a pair, so an escaped quote
            // does not end the string. Otherwise the scanner would take the rest of the string for
            // JSON structure.
            if (c == '\\' && i + 1 < text.size()) {
                out += text[i + 1];
                i += 2;
                continue;
            }
            inString = c != '"';
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        // Takes the longest run of characters that can occur in a number, without checking the
        // grammar. A malformed run such as "1-2" is not out of range, so it is copied unchanged
        // and left for json::parse to refuse.
        std::size_t end = i + 1;
        while (end < text.size() &&
               std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos)
            ++end;
        const std::string_view number = text.substr(i, end - i);
        double value = 0;
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        const std::size_t exponent = number.find_first_of("eE");
        // from_chars reports result_out_of_range for values too close to zero as well as for those
        // too large. The sign of the exponent tells them apart: 1e-999 is copied as it stands,
        // 1e999 becomes null.
        const bool tiny =
            exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
        if (ec == std::errc::result_out_of_range && !tiny) {
            Log::Warning(std::string(kFileLabel) + ": line " + std::to_string(line) + ": the number " +
                         std::string(number) + " is out of range; what holds it is refused");
            out += "null";
        } else {
            out.append(number);
        }
        // Continues after the whole run, so the digits of a number just replaced are not scanned a
        // second time.
        i = end;
    }
    return out;
}

}  // namespace

ContentSet ContentLoader::Load() {
    return Load(Paths::AssetsDir());
}

ContentSet ContentLoader::Load(const fs::path& assetsRoot) {
    const fs::path file = assetsRoot / kContentFile;
    // Builds the result for a file that could not be read: no records, but the root and a reason
    // naming the file, so the caller gets an ordinary ContentSet and no exception.
    auto unusable = [&](const std::string& why) {
        ContentSet empty;
        empty.assetsRoot = assetsRoot;
        empty.unusable = "The game's content file " + file.string() + " " + why;
        Log::Error(std::string(kFileLabel) + ": cannot read " + file.string() + ": " + empty.unusable);
        return empty;
    };
    std::error_code ec;
    if (!fs::exists(file, ec))
        return unusable("is missing");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    // Opening is not proof enough, since on Linux a folder can be opened as a stream; the
    // is_regular_file check catches that. When errno holds 0, EIO stands in so that the message
    // does not claim success.
    if (!in || in.bad() || !fs::is_regular_file(file, ec))
        return unusable(std::string("cannot be read (") + std::strerror(errno ? errno : EIO) + ")");
    return Parse(text.str(), assetsRoot);
}

ContentSet ContentLoader::Parse(std::string_view jsonText, const fs::path& assetsRoot) {
    ContentSet content;
    content.assetsRoot = assetsRoot;
    const std::string where = (assetsRoot / kContentFile).string();
    // Whitespace alone counts as empty, which gives a clearer reason than the parser's own syntax
    // error would.
    if (Trim(jsonText).empty()) {
        content.unusable = "The game's content file " + where + " is empty";
        Log::Error(std::string(kFileLabel) + ": " + content.unusable);
        return content;
    }
    json doc;
    try {
        const std::string text = WithoutHugeNumbers(jsonText);
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        content.unusable = "The game's content file " + where + " is not valid JSON (" + e.what() + ")";
        Log::Error(std::string(kFileLabel) + ": " + content.unusable);
        return content;
    }
    // The Reader fills `content` in place and refers to its assetsRoot, so it must not outlive
    // this function's local. A false answer was already logged inside Read, hence the missing log
    // call in this branch, unlike the next one.
    if (!Reader(content.assetsRoot, content).Read(doc)) {
        content.unusable = "The game's content file " + where + " does not hold the game's records";
    } else if (content.records.empty()) {
        content.unusable = "The game's content file " + where + " holds no game mode";
        Log::Error(std::string(kFileLabel) + ": " + content.unusable);
    }
    return content;
}

std::optional<fs::path> ContentLoader::Resolve(const fs::path& assetsRoot, std::string_view folder,
                                               std::string_view entry) {
    // The file system stops a name at a NUL: "a.png\0x" would open a.png under another name.
    if (entry.empty() || entry.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path relative{std::string(entry)};
    // Joining a path that has a root to `base` would discard `base` and yield the entry itself, so
    // rooted entries are refused before the join.
    if (relative.has_root_name() || relative.has_root_directory())
        return std::nullopt;
    // The path is not normalised first, so "a/../b" is refused although it would end up inside the
    // folder. ResolvePicture applies the same rule, and the two need to stay in step.
    for (const auto& part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    // With the root "/assets" and the folder "pictures", the entry "x/1.png" gives
    // "/assets/pictures/x/1.png". Whether that file exists is left to the caller.
    fs::path base = folder.empty() ? assetsRoot : assetsRoot / fs::path(std::string(folder));
    return base / relative;
}

}  // namespace halvory
