#include "ReportStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

namespace halvory::server {
namespace {

// Pads the minutes to two digits: 125 gives "2:05h".
std::string FormatMinutes(int64_t minutes) {
    std::string rest = std::to_string(minutes % 60);
    if (rest.size() < 2)
        rest = "0" + rest;
    return std::to_string(minutes / 60) + ":" + rest + "h";
}

// The code point starting at `text[i]` and its length in bytes, for text already checked as UTF-8;
// a stray byte counts as itself.
char32_t CodePointAt(std::string_view text, std::size_t i, std::size_t* length) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80             ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 1;
    if (i + n > text.size())
        n = 1;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            *length = 1;
            return c;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    *length = n;
    return cp;
}

}  // namespace

bool ReportStore::IsPostgres(std::string_view target) {
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::unique_ptr<ReportStore> ReportStore::Open(const std::string& target, std::string* error) {
    return IsPostgres(target) ? OpenPostgresStore(target, error) : OpenSqliteStore(target, error);
}

bool ReportStore::Store(const StoredReport& report, std::string* error) {
    std::vector<Write> writes(1);
    writes[0].report = &report;
    return Commit(writes, RateRule{}, error);
}

std::string ReportStore::Summary() {
    std::string out;
    for (const char* board : {"PC", "Mobile"}) {
        const std::vector<BoardEntry> entries = Board(board, 10);
        out += std::string("Board ") + board + " (best " + std::to_string(entries.size()) + ")\n";
        int place = 1;
        for (const BoardEntry& entry : entries)
            out += "  " + std::to_string(place++) + ". " + EscapeForTerminal(entry.username) + "  " +
                   FormatMinutes(entry.minutes) + "\n";
    }
    out += "Reports per day\n";
    for (const DayCount& row : ReportsPerDay())
        out += "  " + EscapeForTerminal(row.day) + "  " + EscapeForTerminal(row.kind) + "  " +
               std::to_string(row.count) + "\n";
    out += "Top errors\n";
    for (const ErrorCount& row : TopErrors(10)) {
        std::string message = row.message.substr(0, 160);
        // Keep a cut code point out of the escaped text.
        while (!message.empty() && message.size() < row.message.size() &&
               (static_cast<unsigned char>(row.message[message.size()]) & 0xC0) == 0x80)
            message.pop_back();
        out += "  " + std::to_string(row.count) + "x  " + EscapeForTerminal(message) + "\n";
    }
    out += "Most opened levels\n";
    for (const LevelCount& row : TopLevels(10))
        out += "  " + EscapeForTerminal(row.level) + "  opened " + std::to_string(row.opened) +
               ", completed without hints " + std::to_string(row.completed) + "\n";
    return out;
}

std::string EscapeForTerminal(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = CodePointAt(text, i, &length);
        const bool bidi = (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
                          cp == 0x200F || cp == 0x061C;
        if (cp == '\\') {
            out += "\\\\";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp < 0x20 || cp == 0x7f || (length == 1 && cp >= 0x80)) {
            out += "\\x";
            out += kHex[(cp >> 4) & 0xf];
            out += kHex[cp & 0xf];
        } else if ((cp >= 0x80 && cp <= 0x9f) || bidi) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(cp >> shift) & 0xf];
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string RedactedTarget(const std::string& target) {
    if (!ReportStore::IsPostgres(target))
        return target;
    // postgresql://user:password@host/... : the password sits between the first ':' after the
    // scheme and the last '@' of the authority.
    const std::size_t start = target.find("://") + 3;
    const std::size_t authorityEnd = target.find_first_of("/?", start);
    const std::string authority = target.substr(start, authorityEnd - start);
    const std::size_t at = authority.rfind('@');
    std::string out = target;
    if (at != std::string::npos) {
        const std::size_t colon = authority.find(':');
        if (colon != std::string::npos && colon < at)
            out = target.substr(0, start + colon + 1) + "***" + target.substr(start + at);
    }
    // A password given as a parameter.
    const std::size_t param = out.find("password=");
    if (param != std::string::npos && param > 0 && (out[param - 1] == '?' || out[param - 1] == '&')) {
        const std::size_t end = out.find('&', param);
        out = out.substr(0, param + 9) + "***" + (end == std::string::npos ? "" : out.substr(end));
    }
    return out;
}

BatchRows GroupBatch(const std::vector<Write>& writes) {
    BatchRows rows;
    std::map<std::string, BatchRows::Level> levels;
    std::map<std::pair<std::string, std::string>, const StoredReport::Score*> scores;
    for (const Write& write : writes) {
        if (!write.allowed || !write.report)
            continue;
        const StoredReport& report = *write.report;
        rows.reports.push_back(&report);
        for (const std::string& id : report.openedLevels)
            ++levels.try_emplace(id, BatchRows::Level{id}).first->second.opened;
        for (const std::string& id : report.completedLevels)
            ++levels.try_emplace(id, BatchRows::Level{id}).first->second.completed;
        if (report.score)
            scores[{report.score->board, report.score->deviceKey}] = &*report.score;
    }
    for (auto& [id, level] : levels)
        rows.levels.push_back(std::move(level));
    for (const auto& [key, score] : scores)
        rows.scores.push_back(score);
    return rows;
}

std::vector<std::pair<std::string, int>> AddressCounts(const std::vector<Write>& writes) {
    std::map<std::string, int> counts;
    for (const Write& write : writes)
        ++counts[write.address];
    return {counts.begin(), counts.end()};
}

void GrantTokens(std::vector<Write>& writes, const std::string& address, int granted, double tokensLeft,
                 const RateRule& rule) {
    for (Write& write : writes) {
        if (write.address != address)
            continue;
        write.allowed = granted > 0;
        if (write.allowed) {
            --granted;
        } else {
            write.retryAfter = std::max(1, static_cast<int>(std::ceil((1.0 - tokensLeft) / rule.perSecond)));
        }
    }
}

std::string UtcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

double EpochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace halvory::server
