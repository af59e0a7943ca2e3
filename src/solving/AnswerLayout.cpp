#include "solving/AnswerLayout.h"

#include "platform/log/Log.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

std::string Without(std::string_view text, std::u32string_view removed) {
    std::u32string kept;
    for (char32_t c : DecodeUtf8(text)) {
        if (removed.find(c) == std::u32string_view::npos)
            kept.push_back(c);
    }
    return EncodeUtf8(kept);
}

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

}  // namespace

std::vector<std::string> AnswerLayout::Tokenize(std::string_view answer) {
    std::vector<std::string> tokens;
    for (const std::string& word : SplitKeepingEmpty(answer, ' ')) {
        std::size_t at = word.find(guion);
        std::string_view separator = guion;
        if (at == std::string::npos) {
            at = word.find(guionTorcido);
            separator = guionTorcido;
        }
        if (at == std::string::npos) {
            tokens.push_back(word);
            continue;
        }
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
    std::vector<std::string> problems;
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
            out.marks.push_back({r, std::string(token == guionTorcido ? puntosSuspensivos : guion)});
            ++r;
            continue;
        }
        const std::u32string text = DecodeUtf8(token);
        if (rows.size() <= r) {
            rows.push_back(text);
        } else if (rows[r].size() + 1 + text.size() <= kMaxRowLength) {
            if (!rows[r].empty())
                rows[r].push_back(U' ');
            rows[r] += text;
        } else if (r == 0 || r == 1) {
            rows.push_back(text);
            ++r;
        }
        // Further tokens that do not fit are lost; the check below reports them.
    }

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
            if (c != U' ')
                joined.push_back(c);
        }
    }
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
