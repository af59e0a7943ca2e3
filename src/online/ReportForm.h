#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"

namespace halvory {

// The one way a request to the maker's server is built: text fields in the order they are
// added, each under the name the endpoint table holds at that moment, numbers as plain
// decimal text. Sent as one form post (OnlineServices::Post) with no extra headers.
class ReportForm {
public:
    using Property = const std::string& (*)();

    ReportForm& Add(Property name, std::string_view value);
    ReportForm& Add(Property name, int64_t value);
    ReportForm& Add(Property name, int32_t value) { return Add(name, static_cast<int64_t>(value)); }
    // For the analytics upload, whose field names are fixed texts.
    ReportForm& AddNamed(std::string_view name, std::string_view value);
    ReportForm& AddNamed(std::string_view name, int64_t value);

    const HttpFormFields& fields() const { return fields_; }

private:
    HttpFormFields fields_;
};

// The score endpoints confirm with this phrase, in any case, anywhere in the answer.
bool IsScoreConfirmed(std::string_view body);

}  // namespace halvory
