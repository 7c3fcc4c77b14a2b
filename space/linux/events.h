#pragma once
// What the Linux pack's workers report to the window: the feature check's
// result and the workers' results. The pack belongs to the machine, not to
// a project.

#include <variant>

#include "space/linux/features.h"
#include "space/linux/pack.h"

namespace pack {

struct PackPoll {
    FeatureCheck status;
};
struct PackJobDone {
    PackResult result;
};

using Event = std::variant<PackPoll, PackJobDone>;

}  // namespace pack
