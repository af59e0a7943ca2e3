#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>

namespace halvory {

// Client TLS contexts, one per authorities file ("" = the system's). Reading the system's
// authorities takes about 15 ms, so a connector that reconnects must not read them again on
// its frame each time. A file is read again once its size or time changes. Null, with `why`,
// when the file cannot be read; nothing is kept then.
std::shared_ptr<boost::asio::ssl::context> TlsClientContext(const std::string& caFile, std::string& why);

}  // namespace halvory
