#pragma once

#include <string>

namespace halvory {

class Settings;

// The two key texts, taken from the settings (file or environment, never the source).
// Read-only once made; nothing here prints them.
class EncryptionKeys {
public:
    EncryptionKeys() = default;
    explicit EncryptionKeys(const Settings& settings);
    EncryptionKeys(std::string webEncryptionKey, std::string localEncryptionKey);

    const std::string& WebEncryptionKey() const { return webEncryptionKey_; }
    const std::string& LocalEncryptionKey() const { return localEncryptionKey_; }

private:
    std::string webEncryptionKey_;
    std::string localEncryptionKey_;
};

}  // namespace halvory
