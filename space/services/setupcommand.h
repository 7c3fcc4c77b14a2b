#pragma once
// The new-project set-up's command runner: one command of the set-up's
// plan, started with a project command's environment (service_command) and
// run for its output (plat::run_captured), its lines handed to the set-up's
// log as they come, a cancel looked for every 50 ms and ending its whole
// process tree, as does an hour's run or its end.

#include <expected>
#include <string>
#include <string_view>

#include "space/git/setup.h"

namespace services {

// Done when the command exits with 0. Otherwise the program (the command's
// first word) and " didn't start: " with the reason, " failed (exit code N):
// " with its last line that is not blank (or ")." when there was none) or
// " didn't end within an hour.", or "Cancelled." once `cancel` is set.
std::expected<void, std::string> run_setup_command(std::string_view command, std::string_view folder,
                                                   const git::SetupLogSink& log, const git::SetupCancel& cancel);

}  // namespace services
