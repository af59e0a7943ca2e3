/*
 * Opens and closes pop-ups through the functions in the table_() entries and keeps the values of
 * the open ones in open_. An opening reported to OnEnableChange closes the others through
 * CloseAll; a closing only removes its value.
 */
#include "ui/PopUpHost.h"

#include <algorithm>

namespace halvory {
namespace {

// The stream panels' two pop-ups close together: either spares both.
bool Spared(PopUpPanels entry, PopUpPanels exception) {
    if (entry == PopUpPanels::StreamLogin)
        return exception == PopUpPanels::StreamLogin || exception == PopUpPanels::StreamScores;
    return entry == exception;
}

}  // namespace

PopUp* PopUpHost::Find(PopUpPanels value) const {
    for (const Entry& entry : table_())
        if (entry.value == value)
            return entry.popUp;
    return nullptr;
}

bool PopUpHost::Open(PopUpPanels value) {
    for (const Entry& entry : table_()) {
        // An entry missing either function cannot be opened from here, and the caller gets false.
        if (entry.value == value && entry.enable && entry.opens) {
            entry.enable(true);
            return true;
        }
    }
    return false;
}

void PopUpHost::OnEnableChange(bool opening, PopUpPanels value) {
    if (opening) {
        if (Current() != value) {
            // Removed before it is added, so a value opened again stands once, at the end.
            std::erase(open_, value);
            open_.push_back(value);
            CloseAll(value);
        }
    } else {
        std::erase(open_, value);
    }
}

void PopUpHost::CloseAll(PopUpPanels exception) {
    if (exception == PopUpPanels::None)
        open_.clear();
    for (const Entry& entry : table_())
        if (entry.enable && !Spared(entry.value, exception))
            entry.enable(false);
}

}  // namespace halvory
