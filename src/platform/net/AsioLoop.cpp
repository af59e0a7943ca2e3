#include "platform/net/AsioLoop.h"

#include <exception>

#include "platform/log/Log.h"
#include "platform/runtime/FrameLoop.h"

namespace halvory {

AsioLoop& AsioLoop::Shared() {
    // Never destroyed: sockets of objects torn down at exit may still hold its services.
    static AsioLoop* loop = new AsioLoop();
    return *loop;
}

AsioLoop::AsioLoop() : work_(boost::asio::make_work_guard(context_)) {}

AsioLoop::~AsioLoop() {
    work_.reset();
}

std::size_t AsioLoop::Poll() {
    try {
        return context_.poll();
    } catch (const std::exception& e) {
        // A handler that throws must not end the frame loop; the next poll goes on.
        Log::Exception(e, "network handler");
        return 0;
    }
}

void AsioLoop::AttachTo(FrameLoop& loop) {
    if (attachedLoop_ == loop.id())
        return;
    attachedLoop_ = loop.id();
    pump_ = Subscription(loop.OnPump(), [this] { Poll(); });
}

void AsioLoop::AttachToCurrentFrame() {
    if (FrameLoop* loop = FrameLoop::Current())
        AttachTo(*loop);
}

}  // namespace halvory
