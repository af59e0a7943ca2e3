#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "content/PopUpPanels.h"

namespace halvory {

class PopUp;

// Hosts the pop-ups: one table from a pop-up's value to its window, in the order they are
// closed, and the stack of the open ones, which every window reports its opening and closing
// to. Opening one closes all the others, so the stack is never deeper than one and Escape
// closes its top; a value with no window (the reserved ones) opens nothing.
class PopUpHost {
public:
    struct Entry {
        PopUpPanels value = PopUpPanels::None;
        PopUp* popUp = nullptr;  // nullptr for windows that are no PopUp (languages, the stream's)
        std::function<void(bool)> enable;
        bool opens = true;  // false for a row that only closes (the stream panels' pop-ups)
    };
    using Table = std::vector<Entry>;

    // The table is asked for at every use, so windows authored after start are seen.
    explicit PopUpHost(std::function<Table()> table) : table_(std::move(table)) {}

    PopUp* Find(PopUpPanels value) const;
    // Opens the window of `value`; false when it has none.
    bool Open(PopUpPanels value);
    void OnEnableChange(bool opening, PopUpPanels value);
    // Closes every window but the exception's; None empties the stack first.
    void CloseAll(PopUpPanels exception);
    PopUpPanels Current() const { return open_.empty() ? PopUpPanels::None : open_.back(); }

private:
    std::function<Table()> table_;
    std::vector<PopUpPanels> open_;
};

}  // namespace halvory
