#pragma once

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
    };
    struct Made {
        Node* node = nullptr;  // "DeviceServices"
        AudioManager* audio = nullptr;
        AdsManager* ads = nullptr;
        NotificationController* notifications = nullptr;
        SteamManager* store = nullptr;
        StandInAdvertBridge* standInAdverts = nullptr;  // phone profile without a bridge only
    };

    // Under `screenRoot` (the canvas node, so the stand-in advert screen draws over the
    // game). Reads ProjectConfig::currentDevice, which must be fixed by then. Call it before
    // the screens are built; a service whose instance already exists is not made again.
    static Made Create(Node* screenRoot, const Options& options);
    static Made Create(Node* screenRoot) { return Create(screenRoot, Options{}); }
};

}  // namespace halvory
