#include "plat/elevate.h"

namespace plat {

// Linux runs no pack, so nothing is started elevated; 1 stands for a
// launch that failed (it is never the declined prompt).
ElevatedRun run_elevated(std::string_view, std::string_view) { return {false, 1}; }

FirmwareCapability firmware_capability() { return {}; }

}  // namespace plat
