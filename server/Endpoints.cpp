/*
 * Decides whether a posted form is acceptable by comparing it with a fixed table of endpoints and
 * their fields. A path is looked up with FindEndpoint, and CheckForm then passes the given values
 * through CheckValue before it looks for missing fields. A refusal is a short text about the first
 * problem found, while nullopt means that the form passed. UnescapedNickname and SplitIds turn raw
 * values into their readable form, and the checks use the same two functions, so what is checked
 * is what a caller of them gets.
 */
#include "Endpoints.h"

#include <charconv>

namespace halvory::server {
namespace {

constexpr int64_t kBig = 1'000'000'000;

FieldSpec Text(std::string_view name, std::size_t maxBytes, bool nonEmpty = false) {
    return {.name = name, .type = FieldType::Text, .maxBytes = maxBytes, .nonEmpty = nonEmpty};
}
// Twelve bytes hold the ten digits of kBig with room for a sign. Longer input is refused by its
// length before it is parsed, so a number in such a field cannot overflow int64_t.
FieldSpec Int(std::string_view name, int64_t min, int64_t max) {
    return {.name = name, .type = FieldType::Int, .maxBytes = 12, .min = min, .max = max};
}
FieldSpec Choice(std::string_view name, std::string_view choices) {
    return {.name = name, .type = FieldType::Choice, .maxBytes = 32, .choices = choices};
}
// Changes its own copy of the spec, so wrapping a shared constant would leave the constant
// required.
FieldSpec Optional(FieldSpec spec) {
    spec.required = false;
    return spec;
}

// The 200 bytes limit the escaped text, while the limit of 32 characters in CheckValue applies to
// the decoded name. An "é" escaped as %C3%A9 takes six bytes, so 32 of them need 192 and still
// fit.
const FieldSpec kNickname{.name = "username", .type = FieldType::Nickname, .maxBytes = 200, .nonEmpty = true};
const FieldSpec kLanguage = Text("language", 32, true);
const FieldSpec kStoreId = Text("store_id", 128, true);
const FieldSpec kDevice = Choice("device", "Mobile|PC|Steam");
const FieldSpec kDeviceId = Text("device_id", 128, true);

// Compares the value with whole entries between the bars, case included. With "Mobile|PC", "PC"
// matches but "P" and "Mobile|PC" do not. At the last entry bar is npos, so substr takes the rest,
// and the loop ends after that comparison.
bool IsChoice(std::string_view choices, std::string_view value) {
    while (true) {
        const std::size_t bar = choices.find('|');
        if (choices.substr(0, bar) == value)
            return true;
        if (bar == std::string_view::npos)
            return false;
        choices = choices.substr(bar + 1);
    }
}

bool HasControl(std::string_view text, bool lineBreaksAllowed) {
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as below 0x20, so accented text would be refused.
        const auto u = static_cast<unsigned char>(c);
        if (lineBreaksAllowed && (c == '\n' || c == '\r' || c == '\t'))
            continue;
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count) {
    // Tested before the loop, since the indexing there has no bounds check of its own.
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Looks at the layout only: ten bytes, digits in groups of 4, 2 and 2, and slashes at positions 4
// and 7. The calendar is not consulted.
bool IsDate(std::string_view text) {
    return text.size() == 10 && Digits(text, 0, 4) && text[4] == '/' && Digits(text, 5, 2) &&
           text[7] == '/' && Digits(text, 8, 2);
}

bool IsDateTime(std::string_view text) {
    // The 18 bytes are 10 for the date, 3 for " - " and 5 for HH:mm. The size comes first because
    // substr throws when it starts past the end and the single positions are read unchecked.
    return text.size() == 18 && IsDate(text.substr(0, 10)) && text.substr(10, 3) == " - " &&
           Digits(text, 13, 2) && text[15] == ':' && Digits(text, 16, 2);
}

// U+202A..U+202E and U+2066..U+2069: they turn the text around them, in a board row and beyond it.
bool HasBidiControl(std::string_view text) {
    // Written as i + 2 < size because size() - 2 would wrap round to a huge number for texts
    // shorter than two bytes.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(text[i + 1]);
        const auto c = static_cast<unsigned char>(text[i + 2]);
        // In UTF-8 the first range is E2 80 AA to E2 80 AE and the second is E2 81 A6 to E2 81 A9.
        if (a == 0xE2 && ((b == 0x80 && c >= 0xAA && c <= 0xAE) || (b == 0x81 && c >= 0xA6 && c <= 0xA9)))
            return true;
    }
    return false;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so "é" with its two bytes counts
// once. The result is only meaningful for valid UTF-8, which CheckValue makes sure of first.
std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Runs the general checks first (size, emptiness, encoding), then those of the field's type, and
// stops at the first failure. The message names the field and the rule but does not repeat the
// value.
std::optional<std::string> CheckValue(const FieldSpec& spec, std::string_view value) {
    const std::string name(spec.name);
    if (value.size() > spec.maxBytes)
        return name + ": longer than " + std::to_string(spec.maxBytes) + " bytes";
    if (spec.nonEmpty && value.empty())
        return name + ": must not be empty";
    if (!IsValidUtf8(value))
        return name + ": not UTF-8 text";
    switch (spec.type) {
        case FieldType::Text:
            if (HasControl(value, false))
                return name + ": control characters";
            break;
        case FieldType::MultiLine:
            if (HasControl(value, true))
                return name + ": control characters";
            break;
        case FieldType::Nickname: {
            // A name that cannot be decoded comes back empty, so a broken escape is reported as a
            // blank name.
            const std::string shown = UnescapedNickname(value);
            if (shown.empty() || shown.find_first_not_of(' ') == std::string::npos)
                return name + ": the name is blank";
            // Checked again after decoding: "%FF" is plain ASCII as sent, but decodes to a byte
            // that is not valid UTF-8, and "%0A" decodes to a line break.
            if (!IsValidUtf8(shown) || HasControl(shown, false))
                return name + ": not a readable name";
            if (shown.find_first_of(";|") != std::string::npos)
                return name + ": ';' and '|' are not allowed in a name";
            if (HasBidiControl(shown))
                return name + ": bidirectional control characters are not allowed in a name";
            if (CodePoints(shown) > 32)
                return name + ": longer than 32 characters";
            break;
        }
        case FieldType::Int: {
            int64_t number = 0;
            const char* end = value.data() + value.size();
            const auto result = std::from_chars(value.data(), end, number);
            // from_chars stops at the first character that does not fit, so "12a" parses as 12
            // with ptr on the "a"; comparing ptr with end refuses it. A leading space or plus sign
            // fails too, while a minus sign parses and is left to the range check.
            if (value.empty() || result.ec != std::errc() || result.ptr != end)
                return name + ": not a whole number";
            if (number < spec.min || number > spec.max)
                return name + ": outside " + std::to_string(spec.min) + ".." + std::to_string(spec.max);
            break;
        }
        case FieldType::Date:
            // An empty date passes here unless the spec sets nonEmpty; an empty DateTime is
            // refused.
            if (!value.empty() && !IsDate(value))
                return name + ": expected yyyy/MM/dd";
            break;
        case FieldType::DateTime:
            if (!IsDateTime(value))
                return name + ": expected yyyy/MM/dd - HH:mm";
            break;
        case FieldType::Choice:
            if (!IsChoice(spec.choices, value))
                return name + ": expected one of " + std::string(spec.choices);
            break;
        case FieldType::IdList:
            if (HasControl(value, false) || value.find_first_of(";|") != std::string_view::npos)
                return name + ": not a list of level ids";
            for (const std::string& id : SplitIds(value)) {
                // The limit applies to an id after trimming, so spaces around it do not count.
                if (id.size() > 128)
                    return name + ": a level id longer than 128 bytes";
            }
            break;
    }
    return std::nullopt;
}

}  // namespace

const std::vector<EndpointSpec>& Endpoints() {
    // Built on the first call and kept until the program ends, so the pointers from FindEndpoint
    // stay valid. It copies the shared specs above, which must be initialised by then: a static
    // initialiser in another source file must not be the first caller.
    static const std::vector<EndpointSpec> endpoints = {
        {"/halvory/score/upload_mobile",
         "score_mobile",
         EndpointRole::ScoreUpload,
         "Mobile",
         {kNickname,
          kLanguage,
          Int("minutes", 0, 100000),
          {.name = "start_date", .type = FieldType::Date, .maxBytes = 10},
          {.name = "end_date", .type = FieldType::DateTime, .maxBytes = 18},
          Int("days", 0, kBig),
          Int("ads", 0, kBig),
          Text("first_code", 64),
          Int("hints", 0, kBig),
          Text("platform", 32)}},
        {"/halvory/score/upload_pc",
         "score_pc",
         EndpointRole::ScoreUpload,
         "PC",
         {kStoreId, kNickname, kLanguage, Int("minutes", 0, 100000), Int("hints", 0, kBig)}},
        {"/halvory/score/list_mobile",
         "board_mobile",
         EndpointRole::Board,
         "Mobile",
         {Choice("table_name", "Mobile|PC"), Text("store_id", 128)}},
        {"/halvory/score/list_pc",
         "board_pc",
         EndpointRole::Board,
         "PC",
         {Choice("table_name", "Mobile|PC"), Text("store_id", 128)}},
        {"/halvory/report/stream",
         "stream",
         EndpointRole::Report,
         "",
         {kDevice, kDeviceId, Text("twitch_name", 64), Int("twitch_followers", 0, kBig),
          Int("twitch_viewers", 0, kBig), Text("tiktok_name", 64), Int("tiktok_viewers", 0, kBig),
          kLanguage}},
        {"/halvory/report/level_feedback",
         "level_feedback",
         EndpointRole::Report,
         "",
         {{.name = "single_list", .type = FieldType::IdList, .maxBytes = 32768, .nonEmpty = true},
          {.name = "opened_levels", .type = FieldType::IdList, .maxBytes = 32768},
          {.name = "completed_levels", .type = FieldType::IdList, .maxBytes = 32768}}},
        {"/halvory/report/login",
         "login",
         EndpointRole::Report,
         "",
         {kStoreId, Text("store_name", 128), Text("version", 32), Int("minutes", 0, kBig)}},
        {"/halvory/report/error",
         "error",
         EndpointRole::Report,
         "",
         {Text("stream_name", 128),
          kDevice,
          kDeviceId,
          Text("game_version", 32),
          Choice("error_type", "Error|Log|Exception"),
          {.name = "error_message", .type = FieldType::MultiLine, .maxBytes = 2600},
          {.name = "error_stack_trace", .type = FieldType::MultiLine, .maxBytes = 2600},
          {.name = "log_history", .type = FieldType::MultiLine, .maxBytes = 27000}}},
        {"/databases/Analytics/SetAllAnalytics.php",
         "analytics",
         EndpointRole::Report,
         "",
         {Text("game", 64, true), Text("systemLanguage", 32), Choice("device", "Android|Steam|PC|Mobile"),
          Text("deviceId", 128, true), Text("deviceUsername", 128), Int("totalPlaytime", 0, kBig),
          Int("gameprogress", 0, kBig), Text("gameVersion", 32),
          Optional(Choice("streamingPlatform", "Twitch|Youtube|Tiktok|Kick")),
          Optional(Text("streamId", 128)), Optional(Text("channelName", 128)),
          Optional(Int("viewers", 0, kBig)), Optional(Int("followers", 0, kBig))}},
    };
    return endpoints;
}

// The path must match exactly, so a different case or a trailing slash finds nothing and gives
// nullptr.
const EndpointSpec* FindEndpoint(std::string_view path) {
    for (const EndpointSpec& endpoint : Endpoints()) {
        if (endpoint.path == path)
            return &endpoint;
    }
    return nullptr;
}

// A missing field and an empty one both give an empty view, and of repeated fields the first wins.
// The view can point into the form, so it must not outlive it.
std::string_view FieldValue(const Form& form, std::string_view name) {
    for (const auto& [field, value] : form) {
        if (field == name)
            return value;
    }
    return {};
}

// The first pass refuses unknown names and bad values, the second finds required fields that are
// absent. If a field is given twice, both copies are checked, though FieldValue reads only the
// first.
std::optional<std::string> CheckForm(const EndpointSpec& endpoint, const Form& form) {
    for (const auto& [name, value] : form) {
        const FieldSpec* spec = nullptr;
        for (const FieldSpec& candidate : endpoint.fields) {
            if (candidate.name == name)
                spec = &candidate;
        }
        // The name comes from the request, so it is quoted only when it is valid UTF-8, free of
        // control characters and at most 64 bytes long.
        if (!spec)
            return "unknown field " + (IsValidUtf8(name) && !HasControl(name, false) && name.size() <= 64
                                           ? "\"" + name + "\""
                                           : std::string("(unreadable name)"));
        if (auto problem = CheckValue(*spec, value))
            return problem;
    }
    int optionalGiven = 0, optionalCount = 0;
    for (const FieldSpec& spec : endpoint.fields) {
        bool present = false;
        // Only the name counts: a field sent with an empty value is present. Since the outer loop
        // goes over the specs, a repeated field raises optionalGiven just once.
        for (const auto& [name, value] : form)
            present = present || name == spec.name;
        if (spec.required && !present)
            return "missing field " + std::string(spec.name);
        if (!spec.required) {
            ++optionalCount;
            optionalGiven += present;
        }
    }
    // The stream figures of the analytics upload come all together or not at all.
    if (optionalGiven != 0 && optionalGiven != optionalCount)
        return "the stream fields come all together or not at all";
    return std::nullopt;
}

std::string UnescapedNickname(std::string_view escaped) {
    // The game escapes the name once more than the form does; '+' stays a plus sign.
    std::optional<std::string> shown = PercentDecode(escaped, false);
    return shown ? *shown : std::string();
}

// Splits at commas, trims spaces, drops empty pieces and keeps the first of equal ids in the order
// given: " a, b,,a" gives "a" and "b".
std::vector<std::string> SplitIds(std::string_view list) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    // The last piece sets start to size() + 1, which ends the loop. With "a," start equals size()
    // once more, giving an empty piece that is skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view id = list.substr(start, end - start);
        start = end + 1;
        while (!id.empty() && id.front() == ' ')
            id.remove_prefix(1);
        while (!id.empty() && id.back() == ' ')
            id.remove_suffix(1);
        if (id.empty())
            continue;
        bool seen = false;
        for (const std::string& known : ids)
            seen = seen || known == id;
        if (!seen)
            ids.emplace_back(id);
    }
    return ids;
}

}  // namespace halvory::server
