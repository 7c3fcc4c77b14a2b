#pragma once
// What the user is told when Windows could not hand a page or an address to
// the browser: the system's own text names "%1" and such placeholders that
// only its caller could fill, so the common answers get words of their own.

#include <string>

namespace plat::win32 {

// After "The browser did not start: ", for ShellExecuteEx's error code.
std::string browser_start_failure(unsigned long code);

}  // namespace plat::win32
