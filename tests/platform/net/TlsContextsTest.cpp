/*
 * Checks that TlsClientContext gives the same context for an unchanged authority file, a new one
 * once the file changes, and null with a reason when it cannot be used.
 */
#include "platform/net/TlsContexts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/LocalIrcServer.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

using test::LocalIrcServer;
using test::TempDir;

TEST(TlsContexts, AFileIsReadOnceUntilItChangesAndAnUnreadableOneIsNotKept) {
    LocalIrcServer server({.tls = true});  // writes a certificate authority of its own
    ASSERT_TRUE(server.Start());
    TempDir dir;
    const std::string file = (dir / "authorities.pem").string();
    std::filesystem::copy_file(server.caFile(), file);

    std::string why;
    const auto first = TlsClientContext(file, why);
    ASSERT_NE(first, nullptr) << why;
    EXPECT_EQ(TlsClientContext(file, why), first);
    EXPECT_NE(TlsClientContext("", why), nullptr) << why;  // the system's, kept apart

    std::ofstream(file, std::ios::app) << "\n";  // another size: read again
    const auto changed = TlsClientContext(file, why);
    ASSERT_NE(changed, nullptr) << why;
    EXPECT_NE(changed, first);
    // The new context has taken the old one's place and is itself kept.
    EXPECT_EQ(TlsClientContext(file, why), changed);

    std::filesystem::remove(file);
    why.clear();
    // The context built earlier for this path must not be handed out once the file is gone.
    EXPECT_EQ(TlsClientContext(file, why), nullptr);
    EXPECT_FALSE(why.empty());
    std::ofstream(file) << "not a certificate\n";
    // A file that exists but holds no certificate fails as well.
    EXPECT_EQ(TlsClientContext(file, why), nullptr);
}

}  // namespace
}  // namespace halvory
