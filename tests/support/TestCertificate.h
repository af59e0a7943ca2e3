#pragma once

#include <string>

namespace halvory::test {

// A self-signed certificate made at run time for local TLS servers, so that no key is kept
// in the tree. It names `dnsName` only: a client that checks names accepts it for that name
// and refuses it for any other (127.0.0.1 included).
struct TestCertificate {
    std::string certPem;
    std::string keyPem;
    std::string caFile;  // the certificate written to a file, for the client to trust

    static TestCertificate Make(const std::string& dnsName = "localhost");
};

}  // namespace halvory::test
