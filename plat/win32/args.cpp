#include "plat/args.h"

#include <windows.h>
#include <shellapi.h>

#include "plat/win32/wide.h"

namespace plat {

// The narrow argv of main is in the code page, not UTF-8: read the wide
// command line instead.
std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 0; i < count; ++i) args.push_back(win32::narrow(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace plat
