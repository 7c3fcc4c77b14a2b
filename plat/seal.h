#pragma once
// Sealing secrets for the current user before they are written to disk, and
// opening them again. Only the same user (on the same machine) can open what
// was sealed; anything else opens to nothing.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Seals (`seal` true) or opens (`seal` false) `bytes`. Nothing on any
// failure: input of 4 GiB or more, a refusal of the system, or bytes that were
// not sealed by this user or were damaged.
std::optional<std::string> seal_data(std::string_view bytes, bool seal);

}  // namespace plat
