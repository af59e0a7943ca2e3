#pragma once

namespace halvory::test {

// A port on 127.0.0.1 that nobody listens on: bound by the system, then closed again, so
// a connection there is refused at once.
int ClosedPort();

}  // namespace halvory::test
