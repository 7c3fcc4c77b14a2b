#pragma once
// The entry of tessaloo_shell: picks a mode from the command line and
// returns the process's exit status.

#include <string>
#include <vector>

namespace shell {

int shell_main(const std::vector<std::string>& args);

}  // namespace shell
