#pragma once
// What the project set-up learns from the scan: its install rules for this
// system, a pin's range met by a found version as the scan's version
// requirements judge it, and the computer check's findings from the scan's
// probes. Nothing here starts a thread; the computer check blocks.

#include "space/git/setupsteps.h"

namespace scan {

git::InstallRules setup_install_rules();

// The set-up's runtimes and tools as they are here, with the search path
// read anew, and whether the package registry answers.
git::ComputerCheck check_setup_computer();

}  // namespace scan
