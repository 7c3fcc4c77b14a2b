#pragma once
// What Git's background work reports to the window: the Git column's jobs,
// and the set-up's steps, Help decide's answer and the computer check.

#include <variant>

#include "space/git/helprun.h"
#include "space/git/results.h"
#include "space/git/setupjob.h"
#include "space/git/setupsteps.h"

namespace git {

// What the set-up's computer check found.
struct ComputerChecked {
    ComputerCheck check;
};

using Event = std::variant<GitDone, SetupAnswer, HelpDecideReport, ComputerChecked>;

}  // namespace git
