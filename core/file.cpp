#include "core/file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "core/path.h"
#include "plat/fileio.h"

namespace core {

namespace fs = std::filesystem;

namespace {

// The project's own folder: nothing in it or at its name may lead elsewhere.
constexpr std::string_view kProjectFolderName = ".tessaloo";
// Fresh temporary names tried before a save gives up (each clash means a
// file or link already sits at a random name).
constexpr int kTemporaryNameTries = 4;
constexpr fs::perms kPrivateFileMode = fs::perms::owner_read | fs::perms::owner_write;
// A temporary is "<name>.tmp-" and this many lower-case hex digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryDigits = 16;
// A save holds its temporary for as long as one write and flush take; one
// left this long is a save that was killed before its rename.
constexpr auto kStaleTemporaryAge = std::chrono::minutes(10);

std::string random_suffix() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string suffix(kTemporaryMark);
    for (std::size_t i = 0; i < kTemporaryDigits / 8; ++i) {
        std::uint32_t bits = random();
        for (int j = 0; j < 8; ++j, bits >>= 4) suffix.push_back(kHex[bits & 15]);
    }
    return suffix;
}

// Whether `name` is a temporary of the file named `file`, as random_suffix makes them.
bool is_temporary_of(std::string_view name, std::string_view file) {
    if (!name.starts_with(file)) return false;
    name.remove_prefix(file.size());
    if (!name.starts_with(kTemporaryMark)) return false;
    name.remove_prefix(kTemporaryMark.size());
    return name.size() == kTemporaryDigits &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporaries of saves of `target` that were killed between
// their write and their rename. A fresh one may be another save's under
// way and stays; only a regular file is removed, never a link or a folder.
void remove_stale_temporaries(const fs::path& target) {
    const std::string file = path_to_utf8(target.filename());
    const fs::path parent = target.parent_path();
    const auto before = fs::file_time_type::clock::now() - kStaleTemporaryAge;
    std::error_code ec;
    fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!is_temporary_of(path_to_utf8(it->path().filename()), file)) continue;
        if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
        const auto changed = it->last_write_time(entry_ec);
        if (entry_ec || changed > before) continue;
        fs::remove(it->path(), entry_ec);
    }
}

// Removes what saves of the secret `target` left when they were killed
// before their rename: temporaries beside it of the usual kind, and the
// private folders holding one under the target's own name. Only regular
// files and real folders are removed, never through a link, and a folder
// that holds anything else stays.
void remove_secret_leftovers(const fs::path& target) {
    const fs::path name = target.filename();
    const std::string file = path_to_utf8(name);
    const fs::path parent = target.parent_path();
    std::error_code ec;
    std::vector<fs::path> found;
    fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (is_temporary_of(path_to_utf8(it->path().filename()), file)) found.push_back(it->path());
    for (const fs::path& leftover : found) {
        std::error_code entry_ec;
        const fs::file_status status = fs::symlink_status(leftover, entry_ec);
        if (status.type() == fs::file_type::regular) {
            fs::remove(leftover, entry_ec);
        } else if (status.type() == fs::file_type::directory) {
            const fs::path inside = leftover / name;
            if (fs::symlink_status(inside, entry_ec).type() == fs::file_type::regular) fs::remove(inside, entry_ec);
            fs::remove(leftover, entry_ec);  // only once empty
        }
    }
}

// Writes a secret's bytes under a fresh private folder beside `target` and
// moves the file over `target`; the folder goes in every case.
std::expected<void, std::string> write_secret_beside(const fs::path& target, std::string_view bytes,
                                                     std::optional<fs::perms> mode) {
    const fs::path parent = target.parent_path();
    std::expected<void, std::string> made = std::unexpected(std::string("no temporary name"));
    fs::path folder;
    for (int attempt = 0; attempt < kTemporaryNameTries && !made; ++attempt) {
        folder = path_from_utf8(path_to_utf8(target) + random_suffix());
        made = plat::make_private_folder(folder);
    }
    if (!made) return std::unexpected(made.error());
    const fs::path temporary = folder / target.filename();
    std::expected<void, std::string> result = plat::write_new_file(temporary, bytes, mode);
    std::error_code ec;
    if (result) {
        fs::rename(temporary, target, ec);
        if (ec) result = std::unexpected(ec.message());
    }
    std::error_code ignored;
    if (!result) fs::remove(temporary, ignored);
    fs::remove(folder, ignored);
    return result;
}

// A folder with the system's usual permissions (the umask applies).
std::expected<void, std::string> make_usual_folder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::create_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
    if (ec) return std::unexpected(ec.message());
    return {};
}

std::string refused_link(const fs::path& folder) {
    return path_to_utf8(folder) + " is a link; tessaloo saves nothing through it";
}

// Walks the target's folders from the top, making the missing ones. From the
// project's own folder down, and for every folder made here, a link is
// refused.
std::expected<void, std::string> make_parent_folders(const fs::path& parent, NewFileAccess access) {
    fs::path walked;
    bool inside_project = false;
    for (const fs::path& part : parent) {
        walked /= part;
        if (part == kProjectFolderName) inside_project = true;
        if (!walked.has_relative_path()) continue;  // the root or a drive
        std::error_code ec;
        fs::file_status status = fs::symlink_status(walked, ec);
        bool made = false;
        if (status.type() == fs::file_type::not_found) {
            auto created = access == NewFileAccess::usual ? make_usual_folder(walked) : plat::make_private_folder(walked);
            if (!created && !fs::exists(fs::symlink_status(walked, ec)))
                return std::unexpected("cannot create the folder " + path_to_utf8(walked) + ": " + created.error());
            made = true;
        }
        if ((inside_project || made) && plat::is_link(walked)) return std::unexpected(refused_link(walked));
        if (!fs::is_directory(walked, ec)) return std::unexpected(path_to_utf8(walked) + " is not a folder");
    }
    return {};
}

}  // namespace

std::string byte_limit_text(std::size_t max_bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    if (max_bytes >= kMiB && max_bytes % kMiB == 0) return std::to_string(max_bytes / kMiB) + " MiB";
    return std::to_string(max_bytes) + " bytes";
}

std::string too_large_text(std::size_t max_bytes) { return "it is larger than " + byte_limit_text(max_bytes); }

std::expected<std::string, FileError> read_file(std::string_view path, std::size_t max_bytes) {
    auto bytes = plat::read_regular_file(path_from_utf8(path), max_bytes);
    if (bytes) return std::move(*bytes);
    FileError error;
    switch (bytes.error().why) {
    case plat::ReadRefusal::missing:
        error.missing = true;
        error.message = "No such file or directory";
        break;
    case plat::ReadRefusal::folder:
        error.message = "Is a directory";
        break;
    case plat::ReadRefusal::not_regular:
        error.not_regular = true;
        error.message = std::string(kNotRegularFile);
        break;
    case plat::ReadRefusal::too_large:
        error.too_large = true;
        error.message = too_large_text(max_bytes);
        break;
    case plat::ReadRefusal::failed:
        error.message = std::move(bytes.error().message);
        break;
    }
    return std::unexpected(std::move(error));
}

std::expected<void, std::string> write_file_atomic(std::string_view path, std::string_view bytes) {
    return write_file_atomic(path, bytes, NewFileAccess::owner_only);
}

std::expected<void, std::string> write_file_atomic(std::string_view path, std::string_view bytes,
                                                   NewFileAccess access) {
    fs::path target = path_from_utf8(path);
    fs::path parent = target.parent_path();
    if (!parent.empty())
        if (auto made = make_parent_folders(parent, access); !made) return made;
    std::error_code ec;
    fs::file_status existing = fs::symlink_status(target, ec);
    if (existing.type() == fs::file_type::directory) return std::unexpected(std::string(path) + " is a folder");
    std::optional<fs::perms> mode;  // nothing: the system's usual permissions
    if (existing.type() == fs::file_type::regular)
        mode = existing.permissions();
    else if (access != NewFileAccess::usual)
        mode = kPrivateFileMode;

    if (access == NewFileAccess::secret) {
        remove_secret_leftovers(target);
        auto written = write_secret_beside(target, bytes, mode);
        if (!written) return written;
        plat::sync_folder(parent);
        return {};
    }

    fs::path temporary;
    std::expected<void, std::string> written = std::unexpected(std::string("no temporary name"));
    for (int attempt = 0; attempt < kTemporaryNameTries && !written; ++attempt) {
        temporary = path_from_utf8(std::string(path) + random_suffix());
        written = plat::write_new_file(temporary, bytes, mode);
    }
    if (!written) return std::unexpected(written.error());
    fs::rename(temporary, target, ec);
    if (ec) {
        std::string message = ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(message);
    }
    plat::sync_folder(parent);
    remove_stale_temporaries(target);
    return {};
}

std::expected<void, std::string> write_settings_file(std::string_view settings_dir, std::string_view path,
                                                     std::string_view bytes) {
    fs::path target = path_from_utf8(path);
    if (!plat::is_link(target)) return write_file_atomic(path, bytes);
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(target, ec);
    fs::path folder = ec ? fs::path() : fs::weakly_canonical(path_from_utf8(settings_dir), ec);
    fs::path inside = ec ? fs::path() : resolved.lexically_relative(folder);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::unexpected(std::string(path) + " is a link to a file outside the settings folder; it was left as it is");
    return write_file_atomic(path_to_utf8(resolved), bytes);
}

}  // namespace core
