/*
 * Finds PostgreSQL servers installed by system packages, one folder per major version, and passes
 * initdb its secret through standard input. A version counts only when its programs are there, not
 * merely its folder.
 */
#include "plat/pgserver.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace plat {

namespace {
constexpr const char* kPackagesFolder = "/usr/lib/postgresql";
}

bool postgres_from_system_packages() { return true; }

std::optional<std::string> system_postgres_bin(std::uint32_t major) {
    const std::filesystem::path bin = std::filesystem::path(kPackagesFolder) / std::to_string(major) / "bin";
    std::error_code ec;
    // Both programs are required, so a folder left with only client tools does not count.
    if (!std::filesystem::is_regular_file(bin / "postgres", ec) || !std::filesystem::is_regular_file(bin / "initdb", ec))
        return std::nullopt;
    return bin.string();
}

std::vector<std::uint32_t> system_postgres_majors() {
    std::vector<std::uint32_t> majors;
    std::error_code ec;
    // A missing packages folder sets ec, so the loop does not run and the list is empty.
    for (std::filesystem::directory_iterator it(kPackagesFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::uint32_t major = 0;
        const auto [last, failed] = std::from_chars(name.data(), name.data() + name.size(), major);
        // The whole name must be a number: "16" passes, "16beta" stops early and is skipped.
        if (failed == std::errc() && last == name.data() + name.size() && system_postgres_bin(major))
            majors.push_back(major);
    }
    // Newest first, so 17 comes before 16.
    std::ranges::sort(majors, std::greater<>());
    return majors;
}

std::vector<std::uint32_t> installed_postgres_majors() { return system_postgres_majors(); }

bool postgres_runtime_present() { return true; }

bool running_as_administrator() { return ::geteuid() == 0; }

std::expected<SecretHandoff, std::string> hand_over_secret(std::string_view, std::string_view secret) {
    // initdb opens /dev/stdin anew, which for a pipe works when its own user
    // owns the pipe: the capture helper makes it in this process.
    return SecretHandoff{"/dev/stdin", std::string(secret) + "\n", std::nullopt};
}

}  // namespace plat
