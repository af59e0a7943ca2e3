/*
 * Collects form fields in call order, returning the form from each call so that calls can be
 * chained, and checks a score answer for its confirming phrase.
 */
#include "online/ReportForm.h"

#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"

namespace halvory {

ReportForm& ReportForm::Add(Property name, std::string_view value) {
    fields_.emplace_back(name(), std::string(value));
    return *this;
}

ReportForm& ReportForm::Add(Property name, int64_t value) {
    fields_.emplace_back(name(), FormatInt(value));
    return *this;
}

ReportForm& ReportForm::AddNamed(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

ReportForm& ReportForm::AddNamed(std::string_view name, int64_t value) {
    fields_.emplace_back(std::string(name), FormatInt(value));
    return *this;
}

// Only the body is lowercased, so the phrase searched for must stay in lower case; "Score
// Uploaded!" matches.
bool IsScoreConfirmed(std::string_view body) {
    return AsciiLower(body).find("score uploaded") != std::string::npos;
}

}  // namespace halvory
