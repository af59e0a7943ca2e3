#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormParser.h"

namespace halvory::server {

enum class FieldType {
    Text,       // one line of UTF-8, no control characters
    MultiLine,  // UTF-8; line breaks and tabs allowed
    Nickname,   // URL-escaped by the game; unescaped it is a shown name (no ';' or '|')
    Int,        // decimal, within [min, max]
    Date,       // "yyyy/MM/dd", or empty
    DateTime,   // "yyyy/MM/dd - HH:mm"
    Choice,     // one of `choices` ("a|b|c")
    IdList,     // level ids joined with ',' (each id a Text without ',', ';' or '|')
};

struct FieldSpec {
    std::string_view name;
    FieldType type = FieldType::Text;
    std::size_t maxBytes = 64;
    bool required = true;
    bool nonEmpty = false;
    int64_t min = 0;
    int64_t max = 0;
    std::string_view choices = {};
};

enum class EndpointRole { ScoreUpload, Board, Report };

// One address of the maker's server and the form it takes.
struct EndpointSpec {
    std::string_view path;
    std::string_view kind;  // what the store and the summary call its reports
    EndpointRole role;
    std::string_view board;  // for scores and boards: "PC" or "Mobile"
    std::vector<FieldSpec> fields;
};

const std::vector<EndpointSpec>& Endpoints();
const EndpointSpec* FindEndpoint(std::string_view path);

// Every field known, every required one there, each value of its type; nullopt when the form
// is good, else what is wrong with it (naming the field).
std::optional<std::string> CheckForm(const EndpointSpec& endpoint, const Form& form);

// The value of `name`, empty when the form lacks it.
std::string_view FieldValue(const Form& form, std::string_view name);

// The shown nickname from its escaped form (the form's value, unescaped once more).
std::string UnescapedNickname(std::string_view escaped);

// Ids of an IdList value, each once, in order.
std::vector<std::string> SplitIds(std::string_view list);

}  // namespace halvory::server
