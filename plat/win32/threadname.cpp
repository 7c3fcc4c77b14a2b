#include "plat/threadname.h"

#include <windows.h>

#include "plat/win32/lookup.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// SetThreadDescription came with Windows 10 1607: looked up, not linked.
SetDescription set_description() {
    static const SetDescription found = win32::loaded_function<SetDescription>(L"kernel32.dll", "SetThreadDescription");
    return found;
}

}  // namespace

void name_this_thread(std::string_view name) {
    if (auto set = set_description()) (void)set(GetCurrentThread(), win32::widen(name).c_str());
}

}  // namespace plat
