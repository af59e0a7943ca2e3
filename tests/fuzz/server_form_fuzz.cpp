// libFuzzer entry for the maker's server's form parsing and field checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../server/Endpoints.h"
#include "../../server/FormParser.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory::server;
    const std::string_view body = halvory::fuzz::AsText(data, size);
    std::string error;
    const std::optional<Form> form = ParseForm(body, &error);
    FUZZ_CHECK(form.has_value() == error.empty());
    if (!form)
        return 0;
    FUZZ_CHECK(form->size() <= kMaxFormFields);
    // What the server stores reads back to the same form.
    const std::optional<Form> again = ParseForm(EncodeForm(*form));
    FUZZ_CHECK(again && *again == *form);
    for (const EndpointSpec& endpoint : Endpoints()) {
        if (!CheckForm(endpoint, *form)) {
            // An accepted form is stored as text: every value is UTF-8.
            for (const auto& [name, value] : *form)
                FUZZ_CHECK(IsValidUtf8(name) && IsValidUtf8(value));
        }
    }
    return 0;
}
