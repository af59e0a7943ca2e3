#include "stream/connectors/tiktok/TiktokAPI.h"

namespace halvory {

void TiktokAPI::StartPlatformProcedure(const std::string&) {}

void TiktokAPI::StopPlatformProcedure() {}

}  // namespace halvory
