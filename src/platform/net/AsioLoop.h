#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/Event.h"

namespace halvory {

class FrameLoop;

// The game's one Asio io_context. It never runs on a thread of its own: the frame's network
// pump polls it, so every completion handler runs on the main thread, inside the frame, and
// never blocks. TcpLineClient and the WebSocket client share it.
class AsioLoop {
public:
    // The run's loop. Whoever starts network work through it calls AttachToCurrentFrame
    // first (the platform clients do it themselves).
    static AsioLoop& Shared();

    AsioLoop();
    ~AsioLoop();
    AsioLoop(const AsioLoop&) = delete;
    AsioLoop& operator=(const AsioLoop&) = delete;

    boost::asio::io_context& context() { return context_; }

    // Runs every handler that is ready, without waiting. Returns how many ran.
    std::size_t Poll();

    // Polls from this frame loop's network pump from now on (once per loop, however often
    // it is asked). Without a running loop nothing is attached and the owner polls.
    void AttachTo(FrameLoop& loop);
    void AttachToCurrentFrame();

private:
    boost::asio::io_context context_;
    // Keeps the context from running out of work, so polling never needs a restart.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::uint64_t attachedLoop_ = 0;
    Subscription pump_;
};

}  // namespace halvory
