#include "plat/pgserver.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "plat/fileio.h"

namespace plat {

bool postgres_from_system_packages() { return false; }

std::optional<std::string> system_postgres_bin(std::uint32_t) { return std::nullopt; }

std::vector<std::uint32_t> system_postgres_majors() { return {}; }

std::vector<std::uint32_t> installed_postgres_majors() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ProgramFiles", folder, MAX_PATH);
    const std::filesystem::path base = length > 0 && length < MAX_PATH ? std::filesystem::path(folder)
                                                                       : std::filesystem::path(L"C:\\Program Files");
    std::vector<std::uint32_t> majors;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base / L"PostgreSQL", ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = it->path().filename().wstring();
        std::uint32_t major = 0;
        std::size_t digits = 0;
        while (digits < name.size() && name[digits] >= L'0' && name[digits] <= L'9' && major < 100000) {
            major = major * 10 + static_cast<std::uint32_t>(name[digits] - L'0');
            ++digits;
        }
        if (digits == 0 || (digits < name.size() && name[digits] != L'.')) continue;
        std::error_code missing;
        if (std::filesystem::is_regular_file(it->path() / L"bin" / L"postgres.exe", missing)) majors.push_back(major);
    }
    std::sort(majors.begin(), majors.end(), std::greater<>());
    return majors;
}

bool postgres_runtime_present() {
    wchar_t root[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
    std::filesystem::path folder = length > 0 && length < MAX_PATH ? std::filesystem::path(root)
                                                                   : std::filesystem::path(L"C:\\Windows");
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / L"System32" / L"vcruntime140.dll", ec);
}

// An elevated postgres.exe refuses to start with words of its own, which
// the start hints turn into a sentence; nothing is refused before that.
bool running_as_administrator() { return false; }

std::expected<SecretHandoff, std::string> hand_over_secret(std::string_view folder, std::string_view secret) {
    // A new file in the data folder, which only its user can open: the
    // folder lies in the user's own local application data.
    const std::filesystem::path path = std::filesystem::path(std::u8string(folder.begin(), folder.end())) / L"pw.tmp";
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (auto wrote = write_new_file(path, secret, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        !wrote)
        return std::unexpected(wrote.error());
    const std::u8string name = path.u8string();
    const std::string text(name.begin(), name.end());
    return SecretHandoff{text, {}, text};
}

}  // namespace plat
