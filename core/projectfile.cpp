#include "core/projectfile.h"

#include <system_error>

#include "core/path.h"
#include "core/realpath.h"

namespace core {

namespace fs = std::filesystem;

std::expected<fs::path, FileError> project_path(std::string_view project, std::string_view path) {
    std::error_code ignored;
    const fs::path here = fs::current_path(ignored);
    auto folder = real_path(path_from_utf8(project), here, DotDot::AfterLinks);
    if (!folder) return std::unexpected(FileError{false, false, folder.error()});
    const fs::path file = path_from_utf8(path);
    auto walked = real_path(file, here, DotDot::AfterLinks);
    if (!walked) return std::unexpected(FileError{false, false, walked.error()});
    auto folded = real_path(file, here, DotDot::FoldedFirst);
    if (!folded) return std::unexpected(FileError{false, false, folded.error()});
    if (!path_is_inside(*walked, *folder) || !path_is_inside(*folded, *folder))
        return std::unexpected(FileError{false, false, std::string(kLeadsOutsideProject), true});
    return *walked;
}

std::expected<std::string, FileError> read_project_file(std::string_view project, std::string_view path,
                                                        std::size_t max_bytes) {
    auto real = project_path(project, path);
    if (!real) return std::unexpected(std::move(real.error()));
    // Read where the check found it rather than through the links again.
    return read_file(path_to_utf8(*real), max_bytes);
}

}  // namespace core
