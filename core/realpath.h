#pragma once
// Where a path really leads on the disk, for the checks that keep the
// program's reads and an agent's writes inside a folder: a folder received
// whole may hold links (git stores them), and the system follows each one
// as it walks a path, so a path's text alone does not say where it ends.

#include <expected>
#include <filesystem>
#include <string>

namespace core {

// How ".." is taken while a path is walked.
enum class DotDot {
    AfterLinks,   // the folder above the one reached so far, links followed (how Linux walks a path)
    FoldedFirst,  // folded away in the text first, as Windows does and as tools do that tidy a path
};

// Links followed in one walk before it counts as a loop (Linux's own bound).
inline constexpr int kMaxLinksFollowed = 40;

// `path` (a relative one taken against `base`) made absolute with every
// link on the way followed, part by part: a relative target is taken against
// the link's folder, a last link that dangles gives its target (a write
// there makes that file), and what does not exist yet is taken as written.
// An error when a link cannot be read or the walk meets more than
// kMaxLinksFollowed links.
std::expected<std::filesystem::path, std::string> real_path(const std::filesystem::path& path,
                                                            const std::filesystem::path& base, DotDot dot_dot);

// Whether `path` is `folder` or lies under it, compared part by part ("app2"
// is not inside "app"), letter case folded where the system folds it. Both
// are taken as given: pass real paths.
bool path_is_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace core
