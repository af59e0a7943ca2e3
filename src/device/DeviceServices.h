#pragma once

#include <filesystem>

#include "device/IAdvertBridge.h"

namespace halvory {

class AdsManager;
class AudioManager;
class Node;
class NotificationController;
class StandInAdvertBridge;
class SteamManager;

// The device services of the game scene, made in one place: sound, adverts (with our
// stand-in advert service on the phone profile), the notification check and the desktop
// store start-up.
class DeviceServices {
public:
    struct Options {
        IAdvertBridge::Units advertUnits;
        // Phone profile: the advert service; nullptr makes the stand-in one.
        IAdvertBridge* advertBridge = nullptr;
        // Where the sound clips are; empty: the assets' sounds folder.
        std::filesystem::path soundsDir;
    };
    // What was made; a service whose instance already existed is not made again (nullptr).
    struct Made {
        AudioManager* audio = nullptr;
        AdsManager* ads = nullptr;
        NotificationController* notifications = nullptr;
        SteamManager* store = nullptr;
        StandInAdvertBridge* standInAdverts = nullptr;  // phone profile without a bridge only
    };

    // One node per service under `parent` ("AudioManager", "AdsManager",
    // "NotificationController", "SteamManager", and "StandInAdverts" on phones); the stand-in
    // advert screen goes under `screenRoot` (the node holding the screens, so it draws over
    // them; it may still be inactive). Reads ProjectConfig::currentDevice, which must be fixed
    // by then. Call it before the screens are built.
    static Made Create(Node* parent, Node* screenRoot, const Options& options);
    static Made Create(Node* parent, Node* screenRoot) { return Create(parent, screenRoot, Options()); }
    // Services and advert screen under the same node (tests).
    static Made Create(Node* screenRoot) { return Create(screenRoot, screenRoot); }
};

}  // namespace halvory
