#pragma once
// One-line summaries of an app's stack: the project page's full line and
// the service rows' short one. Parts are joined with " · ".

#include <string>

#include "space/scan/result.h"

namespace scan {

// Framework and version, its first UI library, runtime, package manager:
// "Next.js 14 · React 18 · Node 20.11 · pnpm 9".
std::string app_stack_line(const App& app);
// Framework and version, then its first Build and first UI library.
std::string app_short_stack_line(const App& app);

}  // namespace scan
