#pragma once
// An empty node that takes presses: the click area under a row or a box.

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"

namespace tasks {

// A node of the given size with the label's id that answers hover and
// clicks; its container is closed again.
quorl::Response hit_area(quorl::Ctx& ctx, std::string_view label, quorl::Size width, quorl::Size height);

}  // namespace tasks
