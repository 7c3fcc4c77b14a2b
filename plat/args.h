#pragma once
// The program's command line as UTF-8 texts, the program path first.

#include <string>
#include <vector>

namespace plat {

std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace plat
