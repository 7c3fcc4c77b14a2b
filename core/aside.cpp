#include "core/aside.h"

#include <optional>
#include <system_error>

#include "core/file.h"
#include "core/path.h"

namespace core {

namespace fs = std::filesystem;

namespace {

// The first name beside `file` that nothing holds, not even a link.
std::optional<std::string> free_name(const fs::path& file, std::string_view stem, std::string_view extension) {
    const fs::path folder = file.parent_path();
    for (std::uint32_t n = 1; n <= kMaxAsideCopies; ++n) {
        std::string name = aside_name(stem, extension, n);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(folder / path_from_utf8(name), ec);
        if (status.type() == fs::file_type::not_found) return name;
        if (ec) return std::nullopt;
    }
    return std::nullopt;
}

std::string every_name_taken(std::string_view stem, std::string_view extension) {
    return "every name up to " + aside_name(stem, extension, kMaxAsideCopies) + " is taken";
}

}  // namespace

std::string aside_name(std::string_view stem, std::string_view extension, std::uint32_t n) {
    return std::string(stem) + ".broken-" + std::to_string(n) + std::string(extension);
}

std::expected<std::string, std::string> move_aside(const fs::path& file, std::string_view stem,
                                                   std::string_view extension) {
    const std::optional<std::string> name = free_name(file, stem, extension);
    if (!name) return std::unexpected(every_name_taken(stem, extension));
    std::error_code ec;
    fs::rename(file, file.parent_path() / path_from_utf8(*name), ec);
    if (ec) return std::unexpected(ec.message());
    return *name;
}

std::expected<std::string, std::string> copy_aside(const fs::path& file, std::string_view stem,
                                                   std::string_view extension, std::string_view bytes) {
    const std::optional<std::string> name = free_name(file, stem, extension);
    if (!name) return std::unexpected(every_name_taken(stem, extension));
    if (auto written = write_file_atomic(path_to_utf8(file.parent_path() / path_from_utf8(*name)), bytes); !written)
        return std::unexpected(written.error());
    return *name;
}

}  // namespace core
