#pragma once

#include <string>
#include <string_view>

namespace halvory {

// How the content model reaches the localisation tables, which live above it (src/ui/lang).
// The language manager installs itself here when it is created and removes itself when
// destroyed; with none installed every lookup is empty.
class ITextLookup {
public:
    virtual ~ITextLookup() = default;
    virtual std::string GetText(std::string_view key, bool notifyErrors = true) = 0;
    virtual bool HasDescriptionInCurrentLang(std::string_view gameId) = 0;
};

class TextLookup {
public:
    static ITextLookup* Current() { return current_; }
    static void Install(ITextLookup* lookup) { current_ = lookup; }
    static void Remove(ITextLookup* lookup) {
        if (current_ == lookup) current_ = nullptr;
    }
    static std::string GetText(std::string_view key, bool notifyErrors = true) {
        return current_ ? current_->GetText(key, notifyErrors) : std::string();
    }

private:
    static inline ITextLookup* current_ = nullptr;
};

}  // namespace halvory
