/*
 * Turns chat-style markup into a flat list of runs, each a stretch of text with one look or a
 * single sprite. The markup is decoded to code points first, then read once from left to right. At
 * each '<' the parser looks for a closing '>' and tries to apply what lies between: a tag it knows
 * changes the open colours, sizes, alpha or bold, or adds a sprite, while anything else falls back
 * to plain characters. Each character takes the look that is open when it is reached, so the state
 * must change before the text it affects is emitted.
 */
#include "platform/text/RichText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// A tag longer than this is taken as text: no markup of ours comes near it, and it bounds the
// scan for '>' so a stray '<' in a long chat line stays linear.
constexpr std::size_t kMaxTagLength = 256;
// The bounds are scales, not percentages: a size of 0% ends up as 0.01 and 5000% as 10, so no run
// gets a zero scale.
constexpr float kMinScale = 0.01f, kMaxScale = 10.0f;

char32_t AsciiLower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t';
}

// Only `a` is folded, so `b` has to be lower-case ASCII already; a capital in `b` would match
// nothing.
bool EqualsAscii(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != static_cast<char32_t>(b[i]))
            return false;
    return true;
}

std::u32string_view Unquote(std::u32string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// "N%" with N a plain decimal number; the scale it gives, or nullopt.
std::optional<float> ParsePercent(std::u32string_view v) {
    if (v.size() < 2 || v.back() != '%')
        return std::nullopt;
    v.remove_suffix(1);
    std::string ascii;
    // Digits and points only, which keeps out the signs, exponents and words such as "inf" that a
    // float parser might otherwise take.
    for (char32_t c : v) {
        if (!((c >= '0' && c <= '9') || c == '.'))
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    float n = 0;
    // The number has to use up the whole text: "1.2.3" stops at its second point and is refused,
    // as is a lone ".". "150%" gives 150 / 100 = 1.5.
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), n);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(n))
        return std::nullopt;
    return std::clamp(n / 100.0f, kMinScale, kMaxScale);
}

// "#AA": one alpha byte.
std::optional<std::uint8_t> ParseAlpha(std::u32string_view v) {
    if (v.size() != 3 || v[0] != '#')
        return std::nullopt;
    const int hi = HexValue(v[1]), lo = HexValue(v[2]);
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

// Both views point into the parsed text and own nothing, so an Attribute must not outlive it.
struct Attribute {
    std::u32string_view name, value;
    bool hasValue = false;
};

// Splits `name=value name2="v a l" ...`; false when the text does not have that shape.
bool SplitAttributes(std::u32string_view s, std::vector<Attribute>& out) {
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        // The only successful way out. Empty or blank text also ends here with nothing appended,
        // which is why the caller tests for an empty list as well.
        if (i >= s.size())
            return true;
        const std::size_t nameStart = i;
        while (i < s.size() && !IsSpace(s[i]) && s[i] != '=') {
            if (s[i] == '"' || s[i] == '\'')
                return false;
            ++i;
        }
        Attribute a;
        a.name = s.substr(nameStart, i - nameStart);
        // A '=' with no name before it lands here. Blanks around '=' are therefore refused: "a =
        // b" reads "a" as a name without a value, then finds '=' where the next name should start.
        if (a.name.empty())
            return false;
        if (i < s.size() && s[i] == '=') {
            ++i;
            a.hasValue = true;
            const std::size_t valueStart = i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                const char32_t quote = s[i];
                // Blanks and '=' inside the quotes belong to the value, so the search runs
                // straight to the same kind of quote; the other kind may appear inside.
                const std::size_t close = s.find(quote, i + 1);
                if (close == std::u32string_view::npos)
                    return false;
                i = close + 1;
                // A closing quote must be followed by a blank or the end, so name="X"color=#FFF is
                // refused rather than split in two.
                if (i < s.size() && !IsSpace(s[i]))
                    return false;
            } else {
                while (i < s.size() && !IsSpace(s[i])) {
                    if (s[i] == '"' || s[i] == '\'')
                        return false;
                    ++i;
                }
            }
            // The scan above lets quotes through only as a matching outer pair, so this strips
            // that pair or nothing. An empty value still has hasValue set.
            a.value = Unquote(s.substr(valueStart, i - valueStart));
        }
        out.push_back(a);
    }
}

// Holds the decoded text and the look in force at the current position. Colours and sizes are
// stacks, bold is a depth and alpha a single value; they are independent, so tags of different
// kinds may overlap without being nested. Run moves the result out, so each Parser is good for one
// Run.
class Parser {
public:
    explicit Parser(std::string_view markup) : text_(DecodeUtf8(markup)) {}

    std::vector<RichRun> Run() {
        std::size_t i = 0;
        while (i < text_.size()) {
            if (text_[i] == '<') {
                const std::size_t end = FindTagEnd(i);
                // When Apply refuses the tag, only the '<' is emitted and the scan goes on with
                // the next character, so the rest of the failed tag comes out as text. This relies
                // on Apply leaving the state untouched whenever it returns false.
                if (end != std::u32string::npos &&
                    Apply(std::u32string_view(text_).substr(i + 1, end - i - 1))) {
                    i = end + 1;
                    continue;
                }
            }
            Emit(text_[i]);
            ++i;
        }
        return std::move(runs_);
    }

private:
    // Index of the '>' closing the tag opened at `open`, or npos when the '<' is plain text.
    std::size_t FindTagEnd(std::size_t open) const {
        // The limit counts the '<' itself, so at most 254 characters fit between the brackets.
        const std::size_t limit = std::min(text_.size(), open + kMaxTagLength);
        for (std::size_t j = open + 1; j < limit; ++j) {
            if (text_[j] == '>')
                return j;
            // Stopping at a second '<' gives that one its own chance: in "a < b" followed by a
            // real tag, the first '<' stays text and the tag still works.
            if (text_[j] == '<' || text_[j] == '\n')
                return std::u32string::npos;
        }
        return std::u32string::npos;
    }

    // Applies one tag's content (between '<' and '>'); false when it is not markup we know.
    bool Apply(std::u32string_view tag) {
        if (tag.empty())
            return false;
        // Closing names must match exactly; a blank before the '>' makes the tag plain text.
        if (tag.front() == '/') {
            const std::u32string_view name = tag.substr(1);
            if (EqualsAscii(name, "color"))
                return Pop(colors_);
            if (EqualsAscii(name, "size"))
                return Pop(sizes_);
            if (EqualsAscii(name, "alpha")) {
                // Alpha has no stack: a second alpha tag replaces the first, and closing goes back
                // to none rather than to the earlier value.
                alpha_.reset();
                return true;
            }
            if (EqualsAscii(name, "b")) {
                // Stopping at zero keeps a stray closing tag from cancelling a bold tag that opens
                // later.
                bold_ = std::max(0, bold_ - 1);
                return true;
            }
            return false;
        }
        if (EqualsAscii(tag, "b")) {
            ++bold_;
            return true;
        }

        // name=value and name attr=value ... share one split; the tag name is the first key.
        std::vector<Attribute> attrs;
        if (!SplitAttributes(tag, attrs) || attrs.empty())
            return false;
        const Attribute& head = attrs.front();
        if (EqualsAscii(head.name, "sprite"))
            return Sprite(attrs);
        // Past this point a tag is a single name=value pair; an extra attribute makes the whole
        // tag text.
        if (attrs.size() != 1 || !head.hasValue)
            return false;
        if (EqualsAscii(head.name, "color")) {
            const auto c = RichText::ParseColor(head.value);
            if (!c)
                return false;
            colors_.push_back(*c);
            return true;
        }
        if (EqualsAscii(head.name, "size")) {
            const auto s = ParsePercent(head.value);
            if (!s)
                return false;
            sizes_.push_back(*s);
            return true;
        }
        if (EqualsAscii(head.name, "alpha")) {
            const auto a = ParseAlpha(head.value);
            if (!a)
                return false;
            alpha_ = *a;
            return true;
        }
        return false;
    }

    bool Sprite(const std::vector<Attribute>& attrs) {
        if (attrs.front().hasValue)
            return false;  // <sprite=3>: sheet indices are not ours
        std::optional<std::u32string_view> name;
        std::optional<RichColor> color;
        // A repeated name or colour fails its test for being unset and drops to the last branch,
        // so duplicates refuse the tag just as unknown attributes do.
        for (std::size_t k = 1; k < attrs.size(); ++k) {
            const Attribute& a = attrs[k];
            if (!a.hasValue)
                return false;
            if (EqualsAscii(a.name, "name") && !name) {
                if (a.value.empty())
                    return false;
                name = a.value;
            } else if (EqualsAscii(a.name, "color") && !color) {
                color = RichText::ParseColor(a.value);
                if (!color)
                    return false;
            } else {
                return false;
            }
        }
        if (!name)
            return false;
        RichRun run;
        run.isSprite = true;
        run.spriteName = EncodeUtf8(*name);
        // A sprite follows the open size and alpha, but not the open colour or bold.
        run.sizeScale = sizes_.empty() ? 1.0f : sizes_.back();
        run.color = color;
        run.alpha = alpha_;
        runs_.push_back(std::move(run));
        return true;
    }

    template <typename T>
    static bool Pop(std::vector<T>& stack) {
        // Popping an empty stack still counts as success, which is what makes an unmatched closing
        // tag vanish instead of showing up as text.
        if (!stack.empty())
            stack.pop_back();
        return true;
    }

    void Emit(char32_t c) {
        const float scale = sizes_.empty() ? 1.0f : sizes_.back();
        const std::optional<RichColor> color =
            colors_.empty() ? std::nullopt : std::optional<RichColor>(colors_.back());
        const bool bold = bold_ > 0;
        // Looks are compared, not tags, so a pair with nothing between it does not split the text
        // around it. A sprite does split it, even when the look is the same on both sides.
        if (!runs_.empty()) {
            RichRun& last = runs_.back();
            if (!last.isSprite && last.sizeScale == scale && last.color == color && last.alpha == alpha_ &&
                last.bold == bold) {
                last.text.push_back(c);
                return;
            }
        }
        RichRun run;
        run.text.push_back(c);
        run.sizeScale = scale;
        run.bold = bold;
        run.color = color;
        run.alpha = alpha_;
        runs_.push_back(std::move(run));
    }

    std::u32string text_;
    std::vector<RichRun> runs_;
    std::vector<RichColor> colors_;
    std::vector<float> sizes_;
    std::optional<std::uint8_t> alpha_;
    int bold_ = 0;
};

}  // namespace

std::vector<RichRun> RichText::Parse(std::string_view markup) {
    return Parser(markup).Run();
}

std::u32string RichText::VisibleText(std::string_view markup) {
    std::u32string out;
    // Sprite runs carry no text, so they add nothing here without a test.
    for (const RichRun& run : Parse(markup))
        out += run.text;
    return out;
}

std::optional<RichColor> RichText::ParseColor(std::u32string_view value) {
    if (value.empty() || value.front() != '#')
        return std::nullopt;
    value.remove_prefix(1);
    int digits[8];
    // The length has to be checked before the loop below, which writes one entry per digit into an
    // array of eight.
    if (value.size() != 3 && value.size() != 4 && value.size() != 6 && value.size() != 8)
        return std::nullopt;
    for (std::size_t i = 0; i < value.size(); ++i) {
        digits[i] = HexValue(value[i]);
        if (digits[i] < 0)
            return std::nullopt;
    }
    // Alpha starts opaque and is overwritten only by the four- and eight-digit forms.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    if (value.size() <= 4) {
        // Multiplying by 17 doubles the digit: 8 gives 136, which is 0x88, and F gives 255.
        for (std::size_t i = 0; i < value.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(digits[i] * 17);
    } else {
        for (std::size_t i = 0; i < value.size(); i += 2)
            bytes[i / 2] = static_cast<std::uint8_t>(digits[i] * 16 + digits[i + 1]);
    }
    return RichColor{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::string RichText::Literal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is fine, since '<' never occurs inside a multi-byte UTF-8 sequence. The
    // added character becomes the first of the would-be tag name, so no name matches.
    for (char c : text) {
        out.push_back(c);
        if (c == '<')
            out += "\u200B";
    }
    return out;
}

}  // namespace halvory
