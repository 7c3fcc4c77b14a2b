#pragma once
// The set-up's computer check: which runtimes and version managers this
// computer has, on the search path read anew, and whether the package
// registry can be reached. Blocks (up to a few seconds): the App runs it on
// a thread of its own.

#include "space/git/setupsteps.h"

namespace scan {

git::ComputerCheck check_this_computer();

}  // namespace scan
