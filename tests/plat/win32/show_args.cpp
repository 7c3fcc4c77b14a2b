// show_args: prints each of its arguments, as its C runtime read them from
// its command line, between < and > on a line of its own. The command-line
// tests start it through cmd.exe to see what a child receives.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
        if (size > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), size, nullptr, nullptr);
        std::printf("<%s>\n", text.c_str());
    }
    return 0;
}
