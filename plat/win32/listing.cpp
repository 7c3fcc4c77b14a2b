/*
 * Lists folders, reads the facts of single entries and reports the drive letters in use.
 * read_folder does the listing and explains a failure, while list_folder and list_folder_sized
 * reduce that to an empty optional. Both the listing and entry_facts take their data from the find
 * calls, so no entry is opened and a link is described as itself, not as its target.
 */
#include "plat/listing.h"

#include <windows.h>

#include <string>

#include "plat/win32/wide.h"

namespace plat {

namespace {

// Windows names are UTF-16 that the file system does not check: a lone
// surrogate is possible, and has no UTF-8 form.
bool valid_utf16(std::wstring_view name) {
    // A high surrogate must be followed by a low one, and the pair is stepped over together: D83D
    // DE00 passes, while D83D at the end or DE00 alone fails.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::string reason_of(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED: return "access is denied";
        case ERROR_DIRECTORY: return "it is not a folder";
        case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return "it does not exist";
        case ERROR_NOT_READY: return "the drive is not ready";
        default: return "system error " + std::to_string(error);
    }
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_folder(std::string_view folder) {
    auto entries = read_folder(folder);
    if (!entries) return std::nullopt;
    return std::move(*entries);
}

// Bit 0 stands for A: and the mask keeps 26 bits, up to Z:. With only C: and D: present the result
// is 12.
std::uint32_t logical_drive_mask() { return static_cast<std::uint32_t>(GetLogicalDrives()) & 0x3FFFFFFu; }

// The find data of each entry holds its size already.
std::optional<std::vector<FolderEntry>> list_folder_sized(std::string_view folder) { return list_folder(folder); }

std::expected<std::vector<FolderEntry>, std::string> read_folder(std::string_view folder) {
    std::wstring pattern = win32::widen(folder);
    // Adds a separator only where none is there: "C:\data" and "C:\data\" both become "C:\data\*".
    // An empty folder name gives "*", which lists the current folder.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Nothing matched: an existing folder without entries (a drive's empty root).
        if (error == ERROR_FILE_NOT_FOUND) return std::vector<FolderEntry>{};
        return std::unexpected(reason_of(error));
    }
    std::vector<FolderEntry> entries;
    do {
        std::wstring_view name = data.cFileName;
        // In a do-while loop `continue` goes to the condition, so the search still moves on to the
        // next entry.
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = win32::narrow(name);
        entry.name_valid = valid_utf16(name);
        entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
        // dwReserved0 holds the reparse tag when the entry is a reparse point.
        entry.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                        IsReparseTagNameSurrogate(data.dwReserved0);
        if (!entry.is_folder && !entry.is_link)
            entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

std::optional<EntryFacts> entry_facts(std::string_view path) {
    // The find call reads "*" and "?" as patterns; no Windows name holds them.
    if (path.empty() || path.find_first_of("*?") != std::string_view::npos) return std::nullopt;
    const std::wstring wide = win32::widen(path);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    // Whatever the cause, a failed lookup gives an empty result without a reason.
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(find);
    EntryFacts facts;
    facts.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                    IsReparseTagNameSurrogate(data.dwReserved0);
    facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // FILETIME counts 100-nanosecond steps since 1601-01-01.
    constexpr std::uint64_t kSteps1601To1970 = 116444736000000000ull;
    const std::uint64_t steps =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // A time one second after the start of 1970 leaves 10,000,000 steps, or 1,000,000,000 ns.
    // Earlier times, and 1970-01-01 00:00 itself, leave modified_ns as it was initialised. The
    // product is formed in 128 bits because a large step count times 100 doesn't fit in 64.
    if (steps > kSteps1601To1970) facts.modified_ns = static_cast<unsigned __int128>(steps - kSteps1601To1970) * 100u;
    return facts;
}

}  // namespace plat
