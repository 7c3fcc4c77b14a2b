#include "plat/fileio.h"

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace plat {

namespace {

std::string error_text(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

// Symbolic links and junctions lead elsewhere; other reparse points (cloud
// placeholders of synced folders, say) are the file itself.
bool leads_elsewhere(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// A reparse point's data as FSCTL_GET_REPARSE_POINT returns it, in the
// layout of REPARSE_DATA_BUFFER (which the SDK keeps in the driver kit): the
// tag, then for a symbolic link the substitute and print names' offsets and
// lengths in bytes and its flags, for a junction the same without flags,
// then the names themselves.
constexpr std::size_t kNamesOfSymlink = 20;
constexpr std::size_t kNamesOfJunction = 16;
constexpr std::size_t kSubstituteOffsetAt = 8;
constexpr std::size_t kSymlinkFlagsAt = 16;

std::uint16_t u16_at(const std::vector<unsigned char>& data, std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

std::uint32_t u32_at(const std::vector<unsigned char>& data, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

// The NT form of a target (\??\C:\x, \??\UNC\server\share, \??\Volume{...}\)
// in the form the rest of the program takes paths in.
std::wstring win32_form(std::wstring name) {
    const std::wstring nt = {L'\\', L'?', L'?', L'\\'};  // spelt out: "??" would start a trigraph
    if (name.compare(0, nt.size(), nt) != 0) return name;
    name.erase(0, nt.size());
    if (name.compare(0, 4, L"UNC\\") == 0) return L"\\\\" + name.substr(4);
    const bool drive = name.size() >= 2 && name[1] == L':';
    return drive ? name : L"\\\\?\\" + name;
}

ReadFailure read_failure(DWORD code) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
        code == ERROR_BAD_NETPATH || code == ERROR_BAD_PATHNAME)
        return {ReadRefusal::missing, {}};
    // A name in the device space (\\.\pipe\..., \\.\NUL) that the file calls do not take.
    if (code == ERROR_BAD_DEV_TYPE) return {ReadRefusal::not_regular, {}};
    return {ReadRefusal::failed, error_text(code)};
}

}  // namespace

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(read_failure(GetLastError()));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::unexpected(ReadFailure{ReadRefusal::folder, {}});
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return std::unexpected(ReadFailure{ReadRefusal::not_regular, {}});
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(read_failure(GetLastError()));
    auto done = [file](std::expected<std::string, ReadFailure> result) {
        CloseHandle(file);
        return result;
    };
    // A disk file is the only kind read: a device name (NUL, COM1) or a
    // pipe opens as something else.
    if (GetFileType(file) != FILE_TYPE_DISK) return done(std::unexpected(ReadFailure{ReadRefusal::not_regular, {}}));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return done(std::unexpected(read_failure(GetLastError())));
    if (static_cast<unsigned long long>(size.QuadPart) > max_bytes)
        return done(std::unexpected(ReadFailure{ReadRefusal::too_large, {}}));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    // Read to the end, never past the limit: the file may have grown.
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return done(std::unexpected(read_failure(GetLastError())));
        if (got == 0) break;
        if (got > max_bytes - bytes.size()) return done(std::unexpected(ReadFailure{ReadRefusal::too_large, {}}));
        bytes.append(buffer, got);
    }
    return done(std::move(bytes));
}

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

std::expected<std::optional<std::filesystem::path>, std::string> read_link(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
            code == ERROR_DIRECTORY || code == ERROR_BAD_NETPATH || code == ERROR_BAD_PATHNAME)
            return std::nullopt;
        return std::unexpected(error_text(code));
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return std::nullopt;

    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::unexpected(error_text(GetLastError()));
    std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    const BOOL read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                      static_cast<DWORD>(data.size()), &got, nullptr);
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (!read) return std::unexpected(error_text(code));
    data.resize(got);
    if (data.size() < kNamesOfJunction) return std::unexpected(std::string("the link's data is damaged"));

    const std::uint32_t tag = u32_at(data, 0);
    if (tag != IO_REPARSE_TAG_SYMLINK && tag != IO_REPARSE_TAG_MOUNT_POINT) return std::nullopt;  // the file itself
    const std::size_t names = tag == IO_REPARSE_TAG_SYMLINK ? kNamesOfSymlink : kNamesOfJunction;
    if (data.size() < names) return std::unexpected(std::string("the link's data is damaged"));
    const std::size_t offset = u16_at(data, kSubstituteOffsetAt);
    const std::size_t length = u16_at(data, kSubstituteOffsetAt + 2);
    if (length == 0 || length % 2 != 0 || names + offset + length > data.size())
        return std::unexpected(std::string("the link's data is damaged"));
    std::wstring target(length / 2, L'\0');
    std::memcpy(target.data(), data.data() + names + offset, length);
    const bool relative = tag == IO_REPARSE_TAG_SYMLINK && (u32_at(data, kSymlinkFlagsAt) & SYMLINK_FLAG_RELATIVE) != 0;
    return std::filesystem::path(relative ? target : win32_form(std::move(target)));
}

bool file_names_fold_case() { return true; }

// The settings folder is per-user already; a project's folder takes the
// rights of the folder it is in.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& path) {
    if (!CreateDirectoryW(path.c_str(), nullptr)) return std::unexpected(error_text(GetLastError()));
    return {};
}

std::expected<bool, std::string> make_file_private(const std::filesystem::path& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::unexpected(error_text(GetLastError()));
    return false;
}

}  // namespace plat
