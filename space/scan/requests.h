#pragma once
// What the Stack card asks of the scan: the user's word on what one app of
// the project is, and a tool need's install command run again.

#include <variant>

#include "space/scan/result.h"
#include "space/scan/tool.h"

namespace scan {

// What one app of the project is (an empty folder: the whole project),
// saved in project.json.
struct SetPlatform {
    PlatformChoice choice;
};
// The install command of a tool need, chosen again when it runs.
struct RunToolCommand {
    ToolRequirement need;
};
using StackRequest = std::variant<SetPlatform, RunToolCommand>;

}  // namespace scan
