// Random text as a database address given to the helper, as it is and
// behind each of the two schemes. Whatever comes, the parser answers without
// crashing; an address it takes names a user, a host, a port and a
// database, and a text it takes as it is starts with one of the schemes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "space/db/helper/address.h"

namespace {

bool starts_with_scheme(std::string_view text) {
    for (const std::string_view scheme : {"postgres://", "postgresql://"}) {
        if (text.size() < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = same && c == scheme[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view scheme : {"", "postgres://", "postgresql://"}) {
        const auto parsed = dbhelper::parse_address(std::string(scheme) + std::string(text));
        if (!parsed) continue;
        if (parsed->user.empty() || parsed->host.empty() || parsed->port == 0 || parsed->database.empty()) std::abort();
        if (scheme.empty() && !starts_with_scheme(text)) std::abort();
    }
    return 0;
}
