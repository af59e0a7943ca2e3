/*
 * Fills the two key texts once, either by looking them up in the settings or by moving in strings
 * the caller already has.
 */
#include "content/EncryptionKeys.h"

#include <utility>

#include "content/Settings.h"

namespace halvory {

EncryptionKeys::EncryptionKeys(const Settings& settings)
    : webEncryptionKey_(settings.GetString("web_encryption_key")),
      localEncryptionKey_(settings.GetString("local_encryption_key")) {}

EncryptionKeys::EncryptionKeys(std::string webEncryptionKey, std::string localEncryptionKey)
    : webEncryptionKey_(std::move(webEncryptionKey)), localEncryptionKey_(std::move(localEncryptionKey)) {}

}  // namespace halvory
