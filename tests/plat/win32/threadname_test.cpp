// Thread names on this system: the calling thread's description, as a
// debugger or crash dump shows it, in full and in any script.

#include "plat/threadname.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "plat/win32/lookup.h"

namespace {

using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

std::wstring description_of_this_thread() {
    static const auto get = plat::win32::loaded_function<GetDescription>(L"kernel32.dll", "GetThreadDescription");
    if (!get) return L"?";
    PWSTR text = nullptr;
    if (FAILED(get(GetCurrentThread(), &text)) || !text) return L"?";
    std::wstring out = text;
    LocalFree(text);
    return out;
}

}  // namespace

TEST(ThreadNameWindows, names_the_calling_thread_in_full) {
    if (!plat::win32::loaded_function<GetDescription>(L"kernel32.dll", "GetThreadDescription"))
        GTEST_SKIP() << "this Windows keeps no thread descriptions (before 10 1607)";
    std::wstring named, renamed, other;
    std::thread([&] {
        plat::name_this_thread("tessaloo-setup-undo");
        named = description_of_this_thread();
        plat::name_this_thread("pr\xC3\xBC" "fen \xE6\x97\xA5");
        renamed = description_of_this_thread();
    }).join();
    std::thread([&] { other = description_of_this_thread(); }).join();
    EXPECT_EQ(named, L"tessaloo-setup-undo");
    EXPECT_EQ(renamed, L"pr\u00FCfen \u65E5");
    EXPECT_NE(other, L"tessaloo-setup-undo") << "another thread took the name";
}
