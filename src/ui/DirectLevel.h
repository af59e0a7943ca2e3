#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/layout/GameScreenLayout.h"

namespace halvory {

class GameData;
class Node;
struct MainScreen;

// Opening a level straight from start-up, for developers (--level PACK:LEVEL), and the
// screens with the services they stand on, for scenes that have none (tests, tools).
class DirectLevel {
public:
    struct Target {
        int32_t mode = 0;
        int32_t pack = -1;
        int32_t level = -1;
    };

    // "PACK:LEVEL" in the first game mode, or "MODE/PACK:LEVEL". MODE is a game mode's
    // name or index, PACK a pack's title id or index, LEVEL a level's id or its position
    // in play order; names ignore case, indices count from 0. nullopt (logged) when it
    // names nothing.
    static std::optional<Target> Resolve(const GameData& data, std::string_view where);

    // Under the canvas node: the sound, advert, hint, feedback, analytics and stream-reader
    // services the scene does not have yet, then every screen (Screens::Build), reusing
    // `mainScreen` when one was built already.
    static GameScreen BuildScreens(Node* screenRoot, const GameScreenOptions& options = {},
                                   const MainScreen* mainScreen = nullptr);

    // Makes the level current and shows it on the game screen, through its levels screen
    // as a player would come. Needs GameData and the screens; false (logged) when `where`
    // names no level.
    static bool Open(std::string_view where);
};

}  // namespace halvory
