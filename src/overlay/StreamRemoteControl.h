#pragma once

#include <string>

#include "platform/net/OverlayServer.h"

namespace halvory {

// The overlay server's control calls, for a stream deck or a hotkey tool: "next" (the next
// level), "hint" (a letter), "unattended" (the unattended mode on or off), "connect" (the
// body is an address, read as the stream panel reads it; it replaces what is connected),
// "add" (the same, beside what is connected) and "disconnect". Each answer is
// {"ok": bool, "answer": text} and also shows on the health line.
OverlayServer::ControlReply RunRemoteControl(const std::string& action, const std::string& body);

}  // namespace halvory
