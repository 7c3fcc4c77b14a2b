#include "plat/win32/program_lookup.h"

#include <windows.h>

#include <filesystem>
#include <vector>

namespace plat::win32 {
namespace {

std::vector<std::wstring> split(std::wstring_view list) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(L';', start);
        if (end == std::wstring_view::npos) end = list.size();
        std::wstring piece(list.substr(start, end - start));
        // A folder may be quoted in the path ("C:\Program Files\x").
        std::erase(piece, L'"');
        while (!piece.empty() && (piece.back() == L' ' || piece.back() == L'\t')) piece.pop_back();
        while (!piece.empty() && (piece.front() == L' ' || piece.front() == L'\t')) piece.erase(piece.begin());
        if (!piece.empty()) pieces.push_back(std::move(piece));
        start = end + 1;
    }
    return pieces;
}

bool is_file(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder the system reports by a call that takes a buffer and its size.
template <typename Call>
std::wstring reported_folder(Call call, const wchar_t* fallback) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT n = call(folder.data(), static_cast<UINT>(folder.size()));
    if (n >= folder.size()) {
        folder.resize(n);
        n = call(folder.data(), static_cast<UINT>(folder.size()));
    }
    if (n == 0 || n >= folder.size()) return fallback;
    folder.resize(n);
    return folder;
}

}  // namespace

std::wstring system_folder() { return reported_folder(GetSystemDirectoryW, L"C:\\Windows\\System32"); }

std::wstring windows_folder() { return reported_folder(GetWindowsDirectoryW, L"C:\\Windows"); }

bool is_bare_program_name(std::wstring_view program) {
    return !program.empty() && program.find_first_of(L"\\/:") == std::wstring_view::npos;
}

std::optional<std::wstring> find_program(std::wstring_view name, std::wstring_view search_path,
                                         std::wstring_view extensions) {
    if (!is_bare_program_name(name) || name == L"." || name == L"..") return std::nullopt;
    std::vector<std::wstring> suffixes;
    if (std::filesystem::path(name).has_extension())
        suffixes.emplace_back();
    else
        suffixes = split(extensions.empty() ? kDefaultProgramExtensions : extensions);
    for (const std::wstring& folder : split(search_path)) {
        // A relative entry such as "." would search the current folder after all.
        if (!std::filesystem::path(folder).is_absolute()) continue;
        for (const std::wstring& suffix : suffixes) {
            std::wstring candidate = (std::filesystem::path(folder) / (std::wstring(name) + suffix)).wstring();
            if (is_file(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace plat::win32
