#pragma once
// Functions that older Windows versions (or wine) lack are looked up at run
// time rather than linked, so the program still starts where they are
// missing; callers treat a null result as "not available here".

#include <windows.h>

namespace plat::win32 {

template <typename Fn>
Fn find_function(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// From a library every process has loaded already (kernel32, user32, ntdll).
template <typename Fn>
Fn loaded_function(const wchar_t* library, const char* name) {
    return find_function<Fn>(GetModuleHandleW(library), name);
}

}  // namespace plat::win32
