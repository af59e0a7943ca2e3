/*
 * Fills the keyboard's letter list with the answer first, then random fillers, then shuffles it
 * and cuts it to size.
 */
#include "solving/KeyboardLetters.h"

#include "content/ExtensionMethods.h"
#include "platform/log/Log.h"
#include "platform/runtime/Random.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"

namespace halvory {

std::vector<std::string> KeyboardLetters::Compose(std::string_view compactedSolution, std::size_t keyCount) {
    std::vector<std::string> letters;
    // Splitting by code point keeps "Ñ", two bytes in UTF-8, as one key.
    for (char32_t c : DecodeUtf8(compactedSolution))
        letters.push_back(EncodeUtf8(c));
    if (letters.size() > keyCount) {
        Log::Error(Format("El nivel {0} tiene el nombre demasiado largo para las {1} teclas que hay",
                          compactedSolution, keyCount));
    }
    while (letters.size() < keyCount) {
        const int pick = Random::Range(0, static_cast<int>(kFillerAlphabet.size()));
        letters.emplace_back(1, kFillerAlphabet[static_cast<std::size_t>(pick)]);
    }
    ExtensionMethods::Shuffle(letters);
    // A 14-letter answer for 12 keys gets no fillers, and the shuffle has decided which two
    // letters are cut here.
    letters.resize(keyCount);
    return letters;
}

}  // namespace halvory
