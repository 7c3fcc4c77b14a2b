// Random bytes as a request the helper reads. Whatever comes, the decoder
// answers without crashing, and what it takes for a request is exactly the
// encoding of that request: no two byte strings mean the same request.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "space/db/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = db::decode_request(bytes);
    if (decoded && db::encode_request(decoded->request, decoded->id) != bytes) std::abort();
    return 0;
}
