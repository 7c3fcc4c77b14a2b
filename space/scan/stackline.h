#pragma once
// One-line summary of an app's stack for the project page. Parts are joined
// with " · ".

#include <string>

#include "space/scan/result.h"

namespace scan {

// Framework and version, its first UI library, runtime, package manager:
// "Next.js 14 · React 18 · Node 20.11 · pnpm 9".
std::string app_stack_line(const App& app);

}  // namespace scan
