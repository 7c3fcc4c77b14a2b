#pragma once
// The new-project set-up's command runner: one command of the set-up's
// plan, started as every project command is (service_command, then the
// job and its two line readers), its lines handed to the set-up's log as
// they come, polled every 50 ms, cancelled by ending its whole process tree.

#include <expected>
#include <string>
#include <string_view>

#include "space/git/setup.h"

namespace services {

// Done when the command exits with 0. Otherwise the program (the command's
// first word) and " didn't start: " with the reason, " failed (exit code N):
// " with its last line that is not blank (or ")." when there was none), or
// "Cancelled." once `cancel` is set.
std::expected<void, std::string> run_setup_command(std::string_view command, std::string_view folder,
                                                   const git::SetupLogSink& log, const git::SetupCancel& cancel);

}  // namespace services
