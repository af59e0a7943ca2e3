#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvory::server {

using Form = std::vector<std::pair<std::string, std::string>>;

// The most fields one form may hold; every report has far fewer.
inline constexpr std::size_t kMaxFormFields = 32;

// An application/x-www-form-urlencoded body: "name=value" pieces joined by '&', '+' for a
// blank, "%XX" for any byte. Fields keep their order. Refused (nullopt, `error` says why): a
// piece without '=', an empty name, a broken "%" escape, a name given twice, more than
// kMaxFormFields fields. Empty pieces ("a=1&&b=2") are skipped.
std::optional<Form> ParseForm(std::string_view body, std::string* error = nullptr);

// "%XX" and '+' decoded; nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank);

// The body ParseForm reads back to `form`.
std::string EncodeForm(const Form& form);

bool IsValidUtf8(std::string_view text);

}  // namespace halvory::server
