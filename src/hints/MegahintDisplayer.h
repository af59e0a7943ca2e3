#pragma once

#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

class Image;

// A hint icon: shows the phone picture on phones and the desktop picture on desktop computers.
class MegahintDisplayer : public Behaviour {
public:
    Image* img = nullptr;  // the image on its own node
    // Authored.
    TextureId sprHint = 0;      // desktop computers
    TextureId sprMegaHint = 0;  // phones

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace halvory
