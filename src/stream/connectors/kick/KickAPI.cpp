#include "stream/connectors/kick/KickAPI.h"

namespace halvory {

void KickAPI::StartPlatformProcedure(const std::string&) {}

void KickAPI::StopPlatformProcedure() {}

}  // namespace halvory
