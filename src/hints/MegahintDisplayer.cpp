/*
 * Finds the node's Image in Awake and picks its picture once in Start, sprMegaHint on phones and
 * sprHint elsewhere, logging a message if either is unset.
 */
#include "hints/MegahintDisplayer.h"

#include "content/ProjectConfig.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"

namespace halvory {

void MegahintDisplayer::Awake() {
    img = node()->GetComponent<Image>();
    if (!sprHint || !sprMegaHint)
        Log::Info("No he puesto sprites de megahint en " + node()->name());
}

void MegahintDisplayer::Start() {
    if (img)
        img->picture = ProjectConfig::currentDevice == Device::Mobile ? sprMegaHint : sprHint;
}

}  // namespace halvory
