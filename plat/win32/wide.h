#pragma once
// UTF-8 <-> UTF-16 at the Windows API boundary; nothing else in the program
// sees wide strings.

#include <string>
#include <string_view>

namespace plat::win32 {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

}  // namespace plat::win32
