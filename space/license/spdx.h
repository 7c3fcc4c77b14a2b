#pragma once
// The class of each identifier of the SPDX License List: the list is data,
// kept as a table in spdx.cpp with the release it was taken from.

#include <optional>
#include <span>
#include <string_view>

#include "space/license/classify.h"

namespace license {

// The class of an SPDX licence identifier (ASCII case ignored); nothing for
// a text that is no identifier of the list.
std::optional<LicenseClass> spdx_class(std::string_view id);

}  // namespace license
