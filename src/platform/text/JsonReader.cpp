/*
 * Checks a JSON text in one forward pass and records it as a flat list of nodes in document order,
 * each holding offsets into the text instead of decoded data. A parent comes before its contents,
 * and a node's `next` index jumps past all of them, so lookups and array loops step over nested
 * values. Strings are checked while parsing and decoded only when asked for, which lets the
 * decoder skip those checks. The nodes point into the caller's text, so that buffer must outlive
 * the values read from it, and a new parse replaces the old nodes.
 */
#include "platform/text/JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// The four whitespace characters JSON allows; std::isspace would also accept vertical tab and form
// feed, and depends on the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The four hex digits of "\uXXXX" at `at` (just after the "u"); -1 when they are not.
int CodeUnit(std::string_view text, std::size_t at) {
    if (at + 4 > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0)
            return -1;
        // Each digit shifts the earlier ones up by four bits: "00e9" gives 0, 0, 14, then 14 * 16
        // + 9 = 233.
        value = value * 16 + digit;
    }
    return value;
}

// Bytes after the first in a UTF-8 sequence have the form 10xxxxxx, that is 0x80..0xBF.
bool Continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts with a byte >= 0x80 at `at`; 0
// when it is ill-formed.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    // Plain char may be signed, and then no byte would compare as 0xC2 or more.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    const unsigned char b = p[0];
    // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
    // character.
    if (b >= 0xC2 && b <= 0xDF)
        return left >= 2 && Continuation(p[1]) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // The second byte has a narrower range after two lead bytes: below 0xA0 after 0xE0 would
        // be an overlong form, and above 0x9F after 0xED would encode a surrogate
        // (U+D800..U+DFFF).
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= lo && p[1] <= hi && Continuation(p[2]) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // Below 0x90 after 0xF0 would be overlong, and above 0x8F after 0xF4 would pass U+10FFFF,
        // the last code point.
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= lo && p[1] <= hi && Continuation(p[2]) && Continuation(p[3]) ? 4 : 0;
    }
    // Left over are continuation bytes without a lead, 0xC0, 0xC1 and 0xF5..0xFF.
    return 0;
}

// Appends the decoded body of a string that has escapes (already checked by the parse).
void Unescape(std::string_view body, std::string& out) {
    out.reserve(out.size() + body.size());
    for (std::size_t i = 0; i < body.size();) {
        const std::size_t slash = body.find('\\', i);
        if (slash == std::string_view::npos) {
            out.append(body.substr(i));
            return;
        }
        out.append(body.substr(i, slash - i));
        // This index is in range because ParseString accepts a backslash only together with a
        // complete escape after it.
        const char kind = body[slash + 1];
        i = slash + 2;
        switch (kind) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t c = static_cast<char32_t>(CodeUnit(body, i));
                i += 4;
                if (c >= 0xD800 && c <= 0xDBFF) {
                    const auto low = static_cast<char32_t>(CodeUnit(body, i + 2));
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                AppendUtf8(out, c);
                break;
            }
            default:  // '"', '\\', '/'
                out += kind;
        }
    }
}

}  // namespace

// The body of the string whose opening quote is at `pos`; `pos` ends past the closing quote.
bool JsonReader::ParseString(std::size_t& pos, bool& escaped) const {
    const std::string_view text = text_;
    std::size_t i = pos + 1;
    escaped = false;
    while (true) {
#if defined(__SSE2__)
        // Sixteen bytes at a time up to the first quote, backslash, control or non-ASCII byte
        // (the last two are the bytes below 0x20 as signed).
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i slash = _mm_set1_epi8('\\');
        const __m128i control = _mm_set1_epi8(0x20);
        // Only whole blocks inside the text are loaded; a shorter tail is left to the byte loop
        // below.
        while (i + 16 <= text.size()) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, slash)),
                             _mm_cmplt_epi8(block, control));
            const int mask = _mm_movemask_epi8(special);
            if (mask != 0) {
                // The mask has one bit per byte, the lowest for the first, so the count of
                // trailing zeros is the distance to the first special byte: a quote at offset 5
                // gives 5. The count is undefined for zero, hence the test before it.
                i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                break;
            }
            i += 16;
        }
#endif
        // Handles the tail, or the whole string without SSE2. After a hit in the block loop it
        // stops at once, as both look for the same bytes.
        while (i < text.size()) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++i;
        }
        if (i >= text.size())
            return false;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            // Callers take `pos - 1` as the end of the body, which leaves the closing quote out.
            // On failure `pos` is not moved.
            pos = i + 1;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            const std::size_t length = SequenceLength(text, i);
            if (length == 0)
                return false;
            i += length;
            continue;
        }
        // A backslash.
        escaped = true;
        if (i + 1 >= text.size())
            return false;
        switch (text[i + 1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                i += 2;
                break;
            case 'u': {
                const int unit = CodeUnit(text, i + 2);
                // -1 means bad hex digits; a low surrogate here has no high one before it.
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                    return false;
                i += 6;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // A high surrogate needs its low one right after it.
                    if (i + 1 >= text.size() || text[i] != '\\' || text[i + 1] != 'u')
                        return false;
                    const int low = CodeUnit(text, i + 2);
                    // The lower bound also catches the -1 that CodeUnit returns for bad digits.
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                    i += 6;
                }
                break;
            }
            default:
                return false;
        }
    }
}

// A number at `pos`: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. An integer beyond 64 bits
// is a float, and a float that overflows is no number, as nlohmann reads them.
bool JsonReader::ParseNumber(std::size_t& pos, Type& type) const {
    const std::string_view text = text_;
    // Tests the bound before reading, so a number may end exactly where the text does.
    auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    std::size_t i = pos;
    const bool negative = text[i] == '-';
    if (negative)
        ++i;
    if (!digit(i))
        return false;
    // A leading zero is the whole integer part. "012" therefore stops after the 0, and Parse then
    // refuses the "1" because it expects a comma, a closing bracket or the end.
    if (text[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    bool isFloat = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
        isFloat = true;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
        isFloat = true;
    }
    const char* first = text.data() + pos;
    const char* last = text.data() + i;
    // The conversion serves only as a range check; its value is dropped and read again on demand.
    // 18446744073709551615 is still Unsigned, while one more fails to convert and falls through to
    // the float case, which overwrites `type`.
    if (!isFloat) {
        if (negative) {
            long long value = 0;
            isFloat = std::from_chars(first, last, value).ec != std::errc();
            type = Type::Integer;
        } else {
            unsigned long long value = 0;
            isFloat = std::from_chars(first, last, value).ec != std::errc();
            type = Type::Unsigned;
        }
    }
    if (isFloat) {
        // strtod needs a terminating NUL, which the view does not have at the end of the number.
        // "1e400" becomes infinite and is refused; "1e-400" underflows to a finite value and
        // passes.
        const std::string copy(first, last);
        if (!std::isfinite(std::strtod(copy.c_str(), nullptr)))
            return false;
        type = Type::Float;
    }
    pos = i;
    return true;
}

bool JsonReader::Parse(std::string_view text) {
    text_ = text;
    nodes_.clear();
    open_.clear();
    ok_ = false;
    // Offsets and node indexes are stored in 32 bits. Each node takes up at least one character of
    // the text, so this one limit covers both.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return false;
    std::size_t pos = 0;
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xEF) {
        if (!text.starts_with("\xEF\xBB\xBF"))
            return false;
        pos = 3;
    }
    auto skip = [&] {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
    };
    auto add = [&](Type type, std::size_t begin, std::size_t end, bool escaped = false) {
        const auto index = static_cast<std::uint32_t>(nodes_.size());
        // `next` starts as the following node, which is already right for scalars and names; a
        // container gets its real value in `close`.
        nodes_.push_back(Node{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), index + 1,
                              0, type, escaped});
        return index;
    };
    auto close = [&] {
        // All nodes added since the container was opened lie inside it, so the current size is the
        // index just past it. In [1,[2],3] the inner array is node 2 and closes with next 4, the
        // node of the 3.
        nodes_[open_.back()].next = static_cast<std::uint32_t>(nodes_.size());
        open_.pop_back();
    };
    // Value: a value is expected. Key: a member's name (after "{" or ","). After: a value ended.
    enum class Want { Value, Key, After } want = Want::Value;
    // A state machine with its own stack of open containers takes the place of recursion, so deep
    // nesting uses heap memory and not the call stack.
    while (true) {
        skip();
        // A NUL byte where a token would start ends the text, as nlohmann reads it.
        if (pos >= text.size() || text[pos] == '\0') {
            // The end is accepted only after a complete root value with nothing open; an empty
            // text still wants a value and fails.
            if (want == Want::After && open_.empty()) {
                ok_ = true;
                return true;
            }
            return false;
        }
        const char c = text[pos];
        if (want == Want::After) {
            if (open_.empty())
                return false;  // something after the document
            // This reference must not be used across an `add`, which may reallocate the nodes.
            Node& container = nodes_[open_.back()];
            const bool object = container.type == Type::Object;
            if (c == ',') {
                ++pos;
                // After a comma a new item is required, so a closing bracket there is refused:
                // [1,] and {"a":1,} both fail.
                want = object ? Want::Key : Want::Value;
                if (!object)
                    ++container.count;
            } else if (c == (object ? '}' : ']')) {
                ++pos;
                close();
            } else {
                return false;
            }
            continue;
        }
        if (want == Want::Key) {
            if (c != '"')
                return false;
            bool escaped = false;
            const std::size_t begin = pos + 1;
            if (!ParseString(pos, escaped))
                return false;
            // The name gets a node of its own directly before its value's node; operator[] relies
            // on this pairing.
            add(Type::String, begin, pos - 1, escaped);
            skip();
            if (pos >= text.size() || text[pos] != ':')
                return false;
            ++pos;
            want = Want::Value;
            continue;
        }
        // The usual case for a scalar or an empty container; opening a non-empty one overrides it
        // below.
        want = Want::After;
        switch (c) {
            case '{':
            case '[': {
                const bool object = c == '{';
                open_.push_back(add(object ? Type::Object : Type::Array, pos, pos));
                ++pos;
                skip();
                // An empty container is closed here, since the Key and Value states accept no
                // closing bracket. Its count stays 0.
                if (pos < text.size() && text[pos] == (object ? '}' : ']')) {
                    ++pos;
                    close();
                } else if (object) {
                    want = Want::Key;
                } else {
                    // The first element is counted on opening and one more at each comma, so
                    // [1,2,3] gives 1 + 2 = 3.
                    nodes_.back().count = 1;
                    want = Want::Value;
                }
                break;
            }
            case '"': {
                bool escaped = false;
                const std::size_t begin = pos + 1;
                if (!ParseString(pos, escaped))
                    return false;
                add(Type::String, begin, pos - 1, escaped);
                break;
            }
            case 't':
            case 'f':
            case 'n': {
                const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
                // substr stops at the end of the text, so a cut-off "tru" simply compares unequal.
                if (text.substr(pos, word.size()) != word)
                    return false;
                add(c == 't' ? Type::True : c == 'f' ? Type::False : Type::Null, pos, pos + word.size());
                pos += word.size();
                break;
            }
            default: {
                if (c != '-' && (c < '0' || c > '9'))
                    return false;
                const std::size_t begin = pos;
                Type type = Type::Float;
                if (!ParseNumber(pos, type))
                    return false;
                add(type, begin, pos);
            }
        }
    }
}

bool JsonValue::IsNull() const {
    return reader_ && reader_->nodes_[index_].type == JsonReader::Type::Null;
}
bool JsonValue::IsBool() const {
    return reader_ && (reader_->nodes_[index_].type == JsonReader::Type::True ||
                       reader_->nodes_[index_].type == JsonReader::Type::False);
}
bool JsonValue::IsString() const {
    return reader_ && reader_->nodes_[index_].type == JsonReader::Type::String;
}
bool JsonValue::IsObject() const {
    return reader_ && reader_->nodes_[index_].type == JsonReader::Type::Object;
}
bool JsonValue::IsArray() const {
    return reader_ && reader_->nodes_[index_].type == JsonReader::Type::Array;
}
bool JsonValue::IsInteger() const {
    return reader_ && (reader_->nodes_[index_].type == JsonReader::Type::Integer ||
                       reader_->nodes_[index_].type == JsonReader::Type::Unsigned);
}
bool JsonValue::IsUnsigned() const {
    return reader_ && reader_->nodes_[index_].type == JsonReader::Type::Unsigned;
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!IsObject())
        return {};
    const auto& nodes = reader_->nodes_;
    const std::uint32_t end = nodes[index_].next;
    // 0 can mean "not found" because a member's value has index 2 at the lowest, after its object
    // and its name.
    std::uint32_t found = 0;
    // `at` is a name and `at + 1` its value, whose `next` is the following name. In
    // {"a":[1,2],"b":3} the names are nodes 1 and 5, and the step from 1 passes over the array's
    // elements.
    for (std::uint32_t at = index_ + 1; at < end; at = nodes[at + 1].next) {
        const JsonValue name(reader_, at);
        // Decoding never lengthens a string, so a raw name shorter than the key cannot match and
        // is not decoded. The loop runs on after a match to let a later duplicate win.
        if (nodes[at].end - nodes[at].begin >= key.size() && name.StringEquals(key))
            found = at + 1;
    }
    return found != 0 ? JsonValue(reader_, found) : JsonValue();
}

bool JsonValue::Bool() const {
    return reader_ && reader_->nodes_[index_].type == JsonReader::Type::True;
}

long long JsonValue::Integer() const {
    if (!IsInteger())
        return 0;
    const std::string_view raw = reader_->Raw(reader_->nodes_[index_]);
    // The two getters hand over to each other by node type. This cannot loop, because Integer
    // returns 0 for a non-integer before it gets here. 18446744073709551615 comes out as -1.
    if (IsUnsigned())
        return static_cast<long long>(Unsigned());
    long long value = 0;
    // The result needs no check: ParseNumber marked the node Integer only after the same
    // conversion succeeded.
    std::from_chars(raw.data(), raw.data() + raw.size(), value);
    return value;
}

unsigned long long JsonValue::Unsigned() const {
    // A negative integer wraps, so -1 gives 18446744073709551615; anything that is not an integer
    // gives 0.
    if (!IsUnsigned())
        return static_cast<unsigned long long>(Integer());
    const std::string_view raw = reader_->Raw(reader_->nodes_[index_]);
    unsigned long long value = 0;
    std::from_chars(raw.data(), raw.data() + raw.size(), value);
    return value;
}

std::string JsonValue::IntegerText() const {
    if (!IsInteger())
        return {};
    const std::string_view raw = reader_->Raw(reader_->nodes_[index_]);
    // The raw text can be returned as it is, since the number grammar allows no plus sign and no
    // leading zeros.
    return raw == "-0" ? std::string("0") : std::string(raw);
}

std::string JsonValue::String() const {
    std::string out;
    AppendString(out);
    return out;
}

// Adds to what `out` already holds, and leaves it unchanged when the value is not a string.
void JsonValue::AppendString(std::string& out) const {
    if (!IsString())
        return;
    const auto& node = reader_->nodes_[index_];
    if (node.escaped)
        Unescape(reader_->Raw(node), out);
    else
        out.append(reader_->Raw(node));
}

// The view points either into the parsed text or into `scratch`, so the caller must keep both
// alive and unchanged while using it. A second call with the same `scratch` can invalidate the
// first result.
std::string_view JsonValue::StringView(std::string& scratch) const {
    if (!IsString())
        return {};
    const auto& node = reader_->nodes_[index_];
    if (!node.escaped)
        return reader_->Raw(node);
    scratch.clear();
    Unescape(reader_->Raw(node), scratch);
    return scratch;
}

bool JsonValue::StringEquals(std::string_view text) const {
    if (!IsString())
        return false;
    const auto& node = reader_->nodes_[index_];
    if (!node.escaped)
        return reader_->Raw(node) == text;
    // Only a string with escapes pays for a decoded copy; the others are compared in place.
    std::string decoded;
    Unescape(reader_->Raw(node), decoded);
    return decoded == text;
}

std::size_t JsonValue::Size() const {
    return IsArray() ? reader_->nodes_[index_].count : 0;
}

// For a non-array both ends get index 0, so a loop runs zero times. For an empty array `next` is
// index_ + 1, which again makes begin equal to end.
JsonValue::Iterator JsonValue::begin() const {
    if (!IsArray())
        return Iterator(reader_, 0);
    return Iterator(reader_, index_ + 1);
}

JsonValue::Iterator JsonValue::end() const {
    if (!IsArray())
        return Iterator(reader_, 0);
    return Iterator(reader_, reader_->nodes_[index_].next);
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    // Going by `next` and not by 1 keeps the loop on the array's own level: in [[1,2],3] it moves
    // from node 1 to node 4.
    index_ = reader_->nodes_[index_].next;
    return *this;
}

}  // namespace halvory
