// A stand-in that tests plant where a system program might be looked for:
// started under any name, it leaves "<its own file name>.ran" beside itself
// and ends, so the test can tell that this copy ran.

#include <windows.h>

#include <string>

int main() {
    std::wstring own(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (n == 0 || n >= own.size()) return 1;
    own.resize(n);
    HANDLE mark = CreateFileW((own + L".ran").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (mark == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(mark);
    return 0;
}
