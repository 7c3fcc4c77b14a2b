// The program the run_captured tests start, by its first argument:
//   say       "out" to standard output, "err" to standard error, exit code 7
//   flood N   N pieces of 64 KiB to each output in turn, then exit code 0
//   hang      waits for ever
//   parent    starts "hang" (which inherits the outputs), prints its
//             process id and waits for ever
//   quiet     closes both outputs, then waits for ever
//   copy      copies its standard input to its standard output

#include <windows.h>

#include <string>
#include <vector>

namespace {

void write_all(HANDLE to, const std::string& bytes) {
    DWORD written = 0;
    for (std::size_t at = 0; at < bytes.size(); at += written)
        if (!WriteFile(to, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr)) return;
}

int start_hanging_child() {
    std::wstring own(32768, L'\0');
    own.resize(GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
    std::wstring line = L"\"" + own + L"\" hang";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(own.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info))
        return 1;
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), std::to_string(info.dwProcessId));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (mode == L"say") {
        write_all(out, "out");
        write_all(err, "err");
        return 7;
    }
    if (mode == L"flood" && argc > 2) {
        const int pieces = _wtoi(argv[2]);
        const std::string o(65536, 'o'), e(65536, 'e');
        for (int i = 0; i < pieces; ++i) {
            write_all(out, o);
            write_all(err, e);
        }
        return 0;
    }
    if (mode == L"parent") return start_hanging_child();
    if (mode == L"copy") {
        std::vector<char> piece(65536);
        DWORD got = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr) &&
               got > 0)
            write_all(out, std::string(piece.data(), got));
        return 0;
    }
    if (mode == L"quiet") {
        CloseHandle(out);
        CloseHandle(err);
        SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
        SetStdHandle(STD_ERROR_HANDLE, nullptr);
    }
    if (mode == L"hang" || mode == L"quiet") Sleep(INFINITE);
    return 2;
}
