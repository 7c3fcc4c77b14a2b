#include "plat/fileio.h"

#include <windows.h>

#include <system_error>

namespace plat {

namespace {

std::string error_text(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

// Symbolic links and junctions lead elsewhere; other reparse points (cloud
// placeholders of synced folders, say) are the file itself.
bool leads_elsewhere(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace

std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view bytes,
                                                std::optional<std::filesystem::perms>) {
    // CREATE_NEW fails on any existing name, a link or junction included;
    // FILE_FLAG_OPEN_REPARSE_POINT keeps a link made in between from being followed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(error_text(GetLastError()));
    auto fail = [&](DWORD code) -> std::expected<void, std::string> {
        CloseHandle(file);
        DeleteFileW(path.c_str());
        return std::unexpected(error_text(code));
    };
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return fail(GetLastError());
    if (leads_elsewhere(info.FileAttributes, info.ReparseTag)) return fail(ERROR_CANT_ACCESS_FILE);
    while (!bytes.empty()) {
        DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD put = 0;
        if (!WriteFile(file, bytes.data(), chunk, &put, nullptr) || put == 0) return fail(GetLastError());
        bytes.remove_prefix(put);
    }
    if (!FlushFileBuffers(file)) return fail(GetLastError());
    CloseHandle(file);
    return {};
}

// Windows has no flush of a folder's entries; the rename itself is durable
// once it returns.
void sync_folder(const std::filesystem::path&) {}

bool is_link(const std::filesystem::path& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return leads_elsewhere(found.dwFileAttributes, found.dwReserved0);  // dwReserved0: the reparse tag
}

// The settings folder is per-user already; a project's folder takes the
// rights of the folder it is in.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& path) {
    if (!CreateDirectoryW(path.c_str(), nullptr)) return std::unexpected(error_text(GetLastError()));
    return {};
}

}  // namespace plat
