#pragma once

#include <string_view>

namespace halvory {

class Node;
class StreamSingleScoreUI;
class StreamUI;

// Builds the stream panels over every screen: the login panel, the score panel with its
// three boards, and the column of winner pop-ups; plus the stream buttons of the main
// screen (always there) and of the game screen (shown from the first connection on).
//
// Node names under "StreamUI" (the holder, always active, carrying StreamUI):
//   Canvas, Canvas/Background,
//   Canvas/LoginPanel with Header, Description, Input, Status, Error, CloseButton,
//     ConnectButton/Look<i> (i = 0..4; Look2/Dots), DisconnectButton, AddAnotherButton,
//     Connection<i> (i = 0..3; Line, Reason, DropButton),
//   Canvas/ScoresPanel with Header, Boards/<LevelButton, SessionButton, GlobalButton>
//     (each with Highlight), List/Content/Row<i> (Avatar, Name, Cover), ClearButton
//     (ClearButton/Fill), ChannelButton, CloseButton,
//   Canvas/PopUpsPanel/Timer, Canvas/PopUpsPanel/Boxes/Box<i> (Text, SeeButton, DeleteButton).
// On the main panel: StreamButton; on the game panel: StreamButton.
class StreamPanelsLayout {
public:
    static constexpr std::string_view kHolder = "StreamUI";
    static constexpr int kPopUpBoxes = 5;

    // `mainPanel` and `gamePanel` get their stream buttons when given.
    static StreamUI* Build(Node* screenRoot, Node* mainPanel, Node* gamePanel);
    // One score row inside the list's content.
    static StreamSingleScoreUI* MakeRow(Node* container);
};

}  // namespace halvory
