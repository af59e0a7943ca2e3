// libFuzzer entry for the rich-text parser: markup reaches it from sheets and chat lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    const auto runs = RichText::Parse(markup);
    std::size_t characters = 0;
    for (const RichRun& run : runs) {
        // Every run carries something, at a sane size.
        if (run.isSprite ? run.spriteName.empty() || !run.text.empty() : run.text.empty())
            __builtin_trap();
        if (!std::isfinite(run.sizeScale) || run.sizeScale < 0.01f || run.sizeScale > 10.0f)
            __builtin_trap();
        characters += run.text.size();
    }
    // Markup only ever removes characters, and text without '<' is kept whole.
    const std::u32string decoded = DecodeUtf8(markup);
    if (characters > decoded.size())
        __builtin_trap();
    if (markup.find('<') == std::string_view::npos && RichText::VisibleText(markup) != decoded)
        __builtin_trap();
    return 0;
}
