// libFuzzer entry for the maker's server's request heads: whatever arrives, the parse ends with a
// status or with a request the server can take.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../server/HttpRequestHead.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory::server;
    const std::string_view text = halvory::fuzz::AsText(data, size);
    const RequestHead head = ParseRequestHead(text, 64, 128 * 1024);
    if (head.status != 0) {
        FUZZ_CHECK(!head.error.empty());
        FUZZ_CHECK(head.status >= 400 && head.status < 600);
        return 0;
    }
    FUZZ_CHECK(!head.method.empty());
    FUZZ_CHECK(head.contentLength <= 128 * 1024);
    FUZZ_CHECK(head.path.find_first_of("?#\r\n") == std::string::npos);
    for (const std::string* value : {&head.path, &head.contentType, &head.forwardedFor}) {
        for (char c : *value)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\t');
    }
    return 0;
}
