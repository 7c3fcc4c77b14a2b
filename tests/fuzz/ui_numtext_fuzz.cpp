// Random names through the initials: the result stays bounded and is valid
// UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "ui/widgets/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    std::string initials = quorl::initials(name);
    if (initials.size() > quorl::kMaxInitialsBytes + 3 || core::valid_utf8(initials) != initials) std::abort();
    return 0;
}
