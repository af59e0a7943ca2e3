/*
 * Lays an answer out in rows and reports what does not fit. Tokenize splits it at blanks and
 * separators; Layout fills rows with the tokens in order, moves to another row at a separator, and
 * then compares the letters placed with those of the answer to find lost ones. One Layout overload
 * logs the faults, while Check returns them along with its own keyboard and word checks. Plain
 * answers go through CheckPlainAnswer, which repeats Layout's rules and wording on bytes, so a
 * change to either has to be made in both.
 */
#include "solving/AnswerLayout.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "platform/log/Log.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// In ASCII text each byte is one code point, so the first branch gives the same result without
// decoding.
std::string Without(std::string_view text, std::u32string_view removed) {
    if (IsAscii(text)) {
        std::string kept;
        kept.reserve(text.size());
        for (char c : text) {
            if (removed.find(static_cast<char32_t>(c)) == std::u32string_view::npos)
                kept.push_back(c);
        }
        return kept;
    }
    std::u32string kept;
    for (char32_t c : DecodeUtf8(text)) {
        if (removed.find(c) == std::u32string_view::npos)
            kept.push_back(c);
    }
    return EncodeUtf8(kept);
}

// n separators give n + 1 pieces: "a", two blanks and "b" give "a", "" and "b", and an empty text
// gives one empty piece. CheckPlainAnswer walks its words the same way.
std::vector<std::string> SplitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// An answer of printable ASCII letters and blanks only (no separator, no "."), laid out as
// Layout does it but on bytes, with what Check says of it; nullopt for any other answer. Most
// content is such answers, and a load checks every one of them.
std::optional<std::vector<std::string>> CheckPlainAnswer(std::string_view answer, std::size_t rowCount,
                                                         std::size_t keyCount) {
    std::size_t letters = 0;
    for (char c : answer) {
        if (c == ' ')
            continue;
        // Anything that needs decoding, a separator's row break or the message about "." is left
        // to the full path in Check.
        if (c < 0x21 || c > 0x7E || c == '-' || c == '~' || c == '.')
            return std::nullopt;
        ++letters;
    }
    std::vector<std::string> problems;
    if (letters > keyCount) {
        problems.push_back(
            Format("{0} has {1} letters to type and the keyboard has {2} keys", answer, letters, keyCount));
    }
    constexpr std::size_t kLimit = AnswerLayout::kMaxRowLength;
    std::array<std::string, 3> rows;  // without separators Layout fills at most three
    std::size_t used = 0, r = 0;
    bool lost = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = answer.find(' ', start);
        const std::string_view word =
            answer.substr(start, (at == std::string_view::npos ? answer.size() : at) - start);
        if (word.size() > kLimit)
            problems.push_back(Format("the word {0} is longer than a row of {1}", word, kLimit));
        // True for the first word only; from then on `used` is r + 1.
        if (used <= r) {
            rows[used++] = word;
        } else if (rows[r].size() + 1 + word.size() <= kLimit) {
            // After a leading blank the row exists but is empty, so no blank is put in. The length
            // test still counts one, so a word of exactly the row limit moves on to the next row.
            if (!rows[r].empty())
                rows[r] += ' ';
            rows[r] += word;
        } else if (r == 0 || r == 1) {
            rows[used++] = word;
            ++r;
        } else {
            // The third row takes no wrap, so a word that does not fit there is dropped. Dropping
            // an empty word loses no letters.
            lost = lost || !word.empty();
        }
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    // With nothing dropped and each row within the limit, the letters must match, so the strings
    // for the comparison need not be built.
    if (!lost && used <= rowCount &&
        std::all_of(rows.begin(), rows.end(), [](const std::string& row) { return row.size() <= kLimit; })) {
        return problems;
    }
    // The faults as Layout words them.
    std::string joined, expected;
    // The faults come in Layout's order: long rows, letters, row count. Its check of marks has no
    // counterpart, as there are no separators here.
    for (std::size_t i = 0; i < used; ++i) {
        if (rows[i].size() > kLimit) {
            problems.push_back("Parece que hay la linea [" + rows[i] + "] en " + std::string(answer) +
                               " es de más de 9 de largo.");
        }
        std::copy_if(rows[i].begin(), rows[i].end(), std::back_inserter(joined),
                     [](char c) { return c != ' '; });
    }
    std::copy_if(answer.begin(), answer.end(), std::back_inserter(expected), [](char c) { return c != ' '; });
    if (joined != expected)
        problems.push_back("Texto no se ha generado correctamente. Es " + joined + " en lugar de " +
                           expected);
    if (used > rowCount) {
        problems.push_back(Format("La respuesta {0} necesita {1} filas y solo hay {2}; sobran letras.",
                                  answer, used, rowCount));
    }
    return problems;
}

}  // namespace

// A separator inside a word yields three tokens: the part before, the separator and the part
// after. Only one cut is made per word, so a further separator stays within the last part.
std::vector<std::string> AnswerLayout::Tokenize(std::string_view answer) {
    std::vector<std::string> tokens;
    for (const std::string& word : SplitKeepingEmpty(answer, ' ')) {
        std::size_t at = word.find(guion);
        std::string_view separator = guion;
        // guion wins wherever it stands; guionTorcido is looked for only in words without it.
        if (at == std::string::npos) {
            at = word.find(guionTorcido);
            separator = guionTorcido;
        }
        if (at == std::string::npos) {
            tokens.push_back(word);
            continue;
        }
        // Either part may be empty, as when the separator stands alone between blanks. Layout
        // relies on the part after it to open the next row.
        tokens.push_back(Trim(std::string_view(word).substr(0, at)));
        tokens.emplace_back(separator);
        tokens.push_back(Trim(std::string_view(word).substr(at + separator.size())));
    }
    return tokens;
}

AnswerRows AnswerLayout::Layout(std::string_view answer, std::size_t rowCount) {
    std::vector<std::string> faults;
    AnswerRows rows = Layout(answer, rowCount, faults);
    for (const std::string& fault : faults)
        Log::Error(fault);
    return rows;
}

std::vector<std::string> AnswerLayout::Check(std::string_view answer, std::size_t rowCount,
                                             std::size_t keyCount) {
    if (std::optional<std::vector<std::string>> plain = CheckPlainAnswer(answer, rowCount, keyCount))
        return std::move(*plain);
    std::vector<std::string> problems;
    // Counted in code points, not bytes, and without blanks, separators and ".", which take no
    // key.
    const std::size_t letters = CodePointLength(CompactSolution(answer));
    if (letters > keyCount) {
        problems.push_back(
            Format("{0} has {1} letters to type and the keyboard has {2} keys", answer, letters, keyCount));
    }
    for (const std::string& token : Tokenize(answer)) {
        if (CodePointLength(token) > kMaxRowLength)
            problems.push_back(Format("the word {0} is longer than a row of {1}", token, kMaxRowLength));
    }
    if (answer.find('.') != std::string_view::npos)
        problems.push_back(Format("{0} holds a \".\", which no key types", answer));
    // Uses the overload that collects faults, so checking content does not fill the log; the rows
    // themselves are not needed.
    std::vector<std::string> faults;
    Layout(answer, rowCount, faults);
    for (std::string& fault : faults)
        problems.push_back(std::move(fault));
    return problems;
}

AnswerRows AnswerLayout::Layout(std::string_view answer, std::size_t rowCount,
                                std::vector<std::string>& faults) {
    AnswerRows out;
    std::vector<std::u32string>& rows = out.rows;
    std::size_t r = 0;
    for (const std::string& token : Tokenize(answer)) {
        if (token == guion || token == guionTorcido) {
            // The separator takes no room in the row's text. It is recorded against the row it
            // closes, and the tokens after it go to the next one.
            out.marks.push_back({r, std::string(token == guionTorcido ? puntosSuspensivos : guion)});
            ++r;
            continue;
        }
        const std::u32string text = DecodeUtf8(token);
        // The first token, or the first after a separator. Tokenize puts a token, perhaps empty,
        // on both sides of a separator, so a single push is enough to reach row r.
        if (rows.size() <= r) {
            rows.push_back(text);
        } else if (rows[r].size() + 1 + text.size() <= kMaxRowLength) {
            if (!rows[r].empty())
                rows[r].push_back(U' ');
            rows[r] += text;
        } else if (r == 0 || r == 1) {
            // Wrapping happens only out of the first two rows; separators alone can carry r
            // further.
            rows.push_back(text);
            ++r;
        }
        // Further tokens that do not fit are lost; the check below reports them.
    }

    // Taken before the padding, so the row count check below sees the rows the answer needed and
    // not the empty ones added.
    const std::size_t used = rows.size();
    while (rows.size() < rowCount)
        rows.emplace_back();

    std::u32string joined;
    for (const std::u32string& row : rows) {
        if (row.size() > kMaxRowLength) {
            faults.push_back("Parece que hay la linea [" + EncodeUtf8(row) + "] en " + std::string(answer) +
                             " es de más de 9 de largo.");
        }
        for (char32_t c : row) {
            // Blanks are left out on both sides of the comparison, since a wrap replaces a blank
            // with a row break.
            if (c != U' ')
                joined.push_back(c);
        }
    }
    // Unlike CompactSolution this keeps ".", because a "." is laid out in the rows like a letter.
    const std::string expected = Without(answer, U" -~");
    if (EncodeUtf8(joined) != expected) {
        faults.push_back("Texto no se ha generado correctamente. Es " + EncodeUtf8(joined) + " en lugar de " +
                         expected);
    }
    if (used > rowCount) {
        faults.push_back(Format("La respuesta {0} necesita {1} filas y solo hay {2}; sobran letras.", answer,
                                used, rowCount));
    }
    for (const RowMark& mark : out.marks) {
        // Rows count from 0, here and in the message, so with 2 rows a mark on row 2 is already
        // outside.
        if (mark.row >= rowCount) {
            faults.push_back(Format("La respuesta {0} pone un separador en la fila {1}, que no existe.",
                                    answer, mark.row));
        }
    }
    return out;
}

std::string AnswerLayout::CompactSolution(std::string_view answer) {
    return Without(answer, U" ~-.");
}

}  // namespace halvory
