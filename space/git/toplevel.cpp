#include "space/git/toplevel.h"

#include <system_error>

#include "core/path.h"
#include "core/realpath.h"
#include "space/git/run.h"

namespace git {

namespace fs = std::filesystem;

namespace {

// The folder holding the ".git" nearest above `folder` (a real path), or
// nothing when none lies above it.
std::optional<fs::path> git_holder_above(const fs::path& folder) {
    std::error_code ec;
    for (fs::path at = folder.parent_path(); !at.empty(); at = at.parent_path()) {
        if (fs::exists(fs::symlink_status(at / ".git", ec))) return at;
        if (at == at.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace

bool work_tree_fits(const fs::path& top, const fs::path& folder, const std::optional<fs::path>& holder) {
    if (core::path_is_inside(top, folder)) return true;
    return holder && core::path_is_inside(top, *holder) && core::path_is_inside(*holder, top);
}

std::expected<std::string, std::string> checked_work_tree(std::string_view folder) {
    auto named = run_git_bytes(GitKind::Read, folder, {"rev-parse", "--show-toplevel"});
    if (!named) return std::unexpected(named.error());
    // Only git's line end goes: a folder's name may end in a blank.
    std::string_view top_line = *named;
    if (top_line.ends_with('\n')) top_line.remove_suffix(1);
    if (top_line.ends_with('\r')) top_line.remove_suffix(1);
    std::string top(top_line);
    std::error_code ec;
    const fs::path real_folder = fs::canonical(core::path_from_utf8(folder), ec);
    if (ec) return std::unexpected("The project folder " + std::string(folder) + " cannot be read: " + ec.message());
    const std::string outside =
        "Git's work tree for this project is outside its folder (" + top + "): nothing of it is read";
    const fs::path real_top = fs::canonical(core::path_from_utf8(top), ec);
    if (ec) return std::unexpected(outside);
    // A project folder that holds ".git" itself is the one git should work in.
    std::optional<fs::path> holder;
    if (!fs::exists(fs::symlink_status(real_folder / ".git", ec))) holder = git_holder_above(real_folder);
    if (!work_tree_fits(real_top, real_folder, holder)) return std::unexpected(outside);
    return top;
}

}  // namespace git
