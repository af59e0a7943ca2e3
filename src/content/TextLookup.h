#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "content/Languages.h"
#include "platform/runtime/Event.h"

namespace halvory {

// How everything below the screens reaches the localisation tables, which live above them
// (src/ui/lang). The language manager installs itself here when it is created and removes
// itself when destroyed; with none installed every lookup is empty and the language English.
class ITextLookup {
public:
    virtual ~ITextLookup() = default;
    virtual std::string GetText(std::string_view key, bool notifyErrors = true) = 0;
    // A text that holds a count, in the current language's plural form for `count`.
    virtual std::string GetCountedText(std::string_view key, long long count) = 0;
    virtual bool HasDescriptionInCurrentLang(std::string_view gameId) = 0;
    virtual Languages CurrentLanguage() const = 0;
    // Raised when the player picks another language.
    virtual Event<>& OnLanguageChange() = 0;
};

class TextLookup {
public:
    static ITextLookup* Current() { return current_; }
    static void Install(ITextLookup* lookup) { current_ = lookup; }
    static void Remove(ITextLookup* lookup) {
        if (current_ == lookup)
            current_ = nullptr;
    }
    static std::string GetText(std::string_view key, bool notifyErrors = true) {
        return current_ ? current_->GetText(key, notifyErrors) : std::string();
    }
    static std::string GetCountedText(std::string_view key, long long count) {
        return current_ ? current_->GetCountedText(key, count) : std::string();
    }
    static Languages CurrentLanguage() { return current_ ? current_->CurrentLanguage() : Languages::English; }
    // An empty subscription while no language manager is installed.
    static Subscription OnLanguageChange(Event<>::Handler handler) {
        return current_ ? Subscription(current_->OnLanguageChange(), std::move(handler)) : Subscription();
    }

private:
    static inline ITextLookup* current_ = nullptr;
};

}  // namespace halvory
