#pragma once
// Whether a submodule's checkout holds edits, told from its own index and
// its files alone. git finds that out by running git inside the submodule,
// under the submodule's own settings, which can name programs (a file
// system monitor, filters); here nothing runs: the index is read and each
// file that its time stamp or size gives away is compared by its blob id.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace git {

// One entry of a git index (versions 2 to 4), as far as the comparison
// needs it.
struct IndexEntry {
    std::string path;  // relative to the checkout, "/" between folders, bytes as stored
    std::uint32_t mode = 0;  // 0100644, 0100755, 0120000 (link), 0160000 (submodule), 040000 (sparse folder)
    std::uint32_t size = 0;  // the file's size when git last looked, its low 32 bits
    std::uint32_t mtime_seconds = 0;
    std::uint32_t mtime_nanoseconds = 0;
    std::string id;  // the blob id, raw bytes
    std::uint8_t stage = 0;  // 1 to 3 in a conflict
    bool assume_unchanged = false;
    bool skip_worktree = false;
    bool intent_to_add = false;
    bool operator==(const IndexEntry&) const = default;
};

// A whole index file's entries; `id_size` is the repository's object id
// size (20, or 32 for SHA-256). A damaged file gives a message.
std::expected<std::vector<IndexEntry>, std::string> parse_git_index(std::string_view bytes, std::size_t id_size);
// The same, with where the entries end (the extensions begin).
std::expected<std::vector<IndexEntry>, std::string> parse_index_entries(std::string_view bytes, std::size_t id_size,
                                                                        std::size_t* end_of_entries);
// The tree id git wrote down for the whole index (its cache of trees), as
// raw bytes; none when it has none or git marked it out of date.
std::optional<std::string> index_root_tree(std::string_view bytes, std::size_t end_of_entries, std::size_t id_size);

// Where the repository of a checkout keeps its files: its ".git" folder, or
// the one its ".git" file names. Nothing when it has neither (a submodule
// that is not checked out).
std::optional<std::string> checkout_git_dir(std::string_view checkout);

// The submodules (gitlinks) that the index of the repository checked out at
// `top` records, as paths relative to it. Nothing listed when its index
// cannot be read.
std::vector<std::string> recorded_submodules(std::string_view top);

// Whether a tracked file of the submodule checked out at `checkout` was
// changed, deleted or is in conflict, or one was added with intent to add.
// False when it is not checked out or its index cannot be read.
bool has_changes_inside(std::string_view checkout);

// Whether the submodule's own index differs from its HEAD commit: a change
// staged there, a file added or removed, a conflict. Its objects are read
// from its files (loose and packed). False when it cannot tell: not checked
// out, an index or object it cannot read, refs it does not read.
bool has_staged_changes(std::string_view checkout);

// Whether the submodule holds a file it neither tracks nor ignores (its
// .gitignore files, info/exclude and the user's excludes file, as git
// reads them). A folder of such files counts, a nested repository too.
bool has_untracked_files(std::string_view checkout);

// What git status's submodule field tells of a checkout (its "m" and "u"),
// found without running anything in it.
struct InsideChanges {
    bool modified = false;   // a tracked file changed, or a change staged in its index
    bool untracked = false;  // a new file it does not ignore
    bool any() const { return modified || untracked; }
};
InsideChanges changes_inside(std::string_view checkout);

}  // namespace git
