/*
 * Resolves the project folder and a file's path to their real places on disk and lets the file
 * through when it lies inside the folder. The refusal check and the reader both start from that
 * resolved path. A file that does not exist yet resolves too, so passing says nothing about
 * existence.
 */
#include "core/projectfile.h"

#include <system_error>

#include "core/path.h"
#include "core/realpath.h"

namespace core {

namespace fs = std::filesystem;

std::expected<fs::path, FileError> project_path(std::string_view project, std::string_view path) {
    std::error_code ignored;
    const fs::path here = fs::current_path(ignored);
    // The folder is resolved as well: for a project opened as /p, a link to /data/app, the files
    // resolve under /data/app and would all seem outside /p.
    auto folder = real_path(path_from_utf8(project), here, DotDot::AfterLinks);
    if (!folder) return std::unexpected(FileError{false, false, folder.error()});
    const fs::path file = path_from_utf8(path);
    auto walked = real_path(file, here, DotDot::AfterLinks);
    if (!walked) return std::unexpected(FileError{false, false, walked.error()});
    auto folded = real_path(file, here, DotDot::FoldedFirst);
    if (!folded) return std::unexpected(FileError{false, false, folded.error()});
    // The two walks can part at a ".." after a link, so a path passes when both ends are inside.
    if (!path_is_inside(*walked, *folder) || !path_is_inside(*folded, *folder))
        return std::unexpected(FileError{false, false, std::string(kLeadsOutsideProject), true});
    return *walked;
}

std::optional<FileError> project_file_refusal(std::string_view project, std::string_view path, std::size_t max_bytes) {
    auto real = project_path(project, path);
    if (!real) {
        if (real.error().missing) return std::nullopt;
        return std::move(real.error());
    }
    std::error_code ec;
    const fs::file_status status = fs::status(*real, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return std::nullopt;
    FileError refused;
    if (!fs::is_regular_file(status)) {
        refused.not_regular = true;
        refused.message = std::string(kNotRegularFile);
        return refused;
    }
    // A size equal to the limit passes, and a failed size lookup is no refusal.
    if (const auto size = fs::file_size(*real, ec); !ec && size > max_bytes) {
        refused.too_large = true;
        refused.message = too_large_text(max_bytes);
        return refused;
    }
    return std::nullopt;
}

std::expected<std::string, FileError> read_project_file(std::string_view project, std::string_view path,
                                                        std::size_t max_bytes) {
    auto real = project_path(project, path);
    if (!real) return std::unexpected(std::move(real.error()));
    // Read where the check found it rather than through the links again.
    return read_file(path_to_utf8(*real), max_bytes);
}

}  // namespace core
