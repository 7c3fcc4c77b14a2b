/*
 * Tells whether a submodule's checkout was edited by reading git's own files, without starting
 * git. changes_inside joins three answers: the worktree against the index, the index against
 * HEAD's tree, and a walk for files neither tracked nor ignored. Each of them first finds the git
 * folder and takes the id size from its config, because index entries cannot be split without that
 * size. A repository whose index is missing, damaged or too large is reported as unchanged, while
 * a compared file that is gone or unreadable counts as changed. Nothing is cached, so each call
 * reads everything again.
 */
#include "space/git/submodule.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/path.h"
#include "core/text.h"
#include "plat/paths.h"
#include "space/git/ignore.h"
#include "space/git/objectid.h"
#include "space/git/objects.h"

namespace git {

namespace {

namespace fs = std::filesystem;

// An index past this is not read: the comparison is then left out.
constexpr std::uintmax_t kIndexLimit = 512u << 20;
// A ".git" file names its folder in one short line; a config is small.
constexpr std::uintmax_t kSmallFileLimit = 1u << 20;
// Files are hashed in pieces of this size, so a large file never has to fit in memory.
constexpr std::size_t kReadPiece = 64 * 1024;
// Before the path: two times, six 32-bit fields, the id and the flags.
constexpr std::size_t kEntryFixed = 40;

// Modes are octal as git writes them: 0100644 and 0100755 both give kRegular under this mask. A
// kGitlink entry stands for a submodule and its id is a commit.
constexpr std::uint32_t kModeTypeMask = 0170000;
constexpr std::uint32_t kRegular = 0100000;
constexpr std::uint32_t kLink = 0120000;
constexpr std::uint32_t kGitlink = 0160000;

constexpr std::uint16_t kAssumeValid = 0x8000;
// The same bit means two things: in the first flag word it says that a second word follows, in
// that second word it is kSkipWorktree.
constexpr std::uint16_t kExtended = 0x4000;
constexpr std::uint16_t kSkipWorktree = 0x4000;  // of the extended flags
constexpr std::uint16_t kIntentToAdd = 0x2000;   // of the extended flags

// Checks no bounds: the caller makes sure that four bytes follow `at`. The casts keep bytes above
// 127 from turning negative; 00 00 01 02 gives 258.
std::uint32_t be32(std::string_view bytes, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

std::uint16_t be16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                      static_cast<unsigned char>(bytes[at + 1]));
}

// Gives the bytes of a regular file, and nothing for a folder, a pipe or a file over the limit; an
// empty file gives an empty string. The size is checked before any memory is taken. If the file
// shrinks meanwhile the result is cut to what was read, and if it grows the addition is left out.
std::optional<std::string> read_limited(const fs::path& path, std::uintmax_t limit) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A path git itself would check out: no empty, "." or ".." part, no ".git"
// part, not absolute. An index holding another is not followed there.
bool plain_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Compared in lower case, since a file system that ignores case opens ".GIT" as the same
        // folder.
        if (part.empty() || part == "." || part == ".." || core::ascii_lower(part) == ".git") return false;
        // On Windows a backslash splits a path and a colon names a drive or a stream. Such names
        // are refused on every system, so files called that are left out of the comparison.
        if (part.find('\\') != std::string_view::npos || part.find(':') != std::string_view::npos) return false;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return true;
}

// The defaults stand when the config is missing or says nothing of a setting.
struct RepositoryFacts {
    std::size_t id_size = kSha1IdSize;
    bool file_mode = true;  // core.fileMode: the executable bit counts
    bool symlinks = true;   // core.symlinks: else a link is checked out as a file of its target
};

// The settings the comparison needs, read loosely from the config file.
// Where a repository keeps what its worktrees share (objects, refs, config).
fs::path common_dir(const fs::path& git_dir) {
    fs::path common = git_dir;
    // A linked worktree's git folder names the shared one in this file, often relative to itself:
    // "../.." in ".git/worktrees/x" leads back to ".git". Without the file the folder is its own
    // common one.
    if (auto named = read_limited(git_dir / "commondir", kSmallFileLimit)) {
        const std::string line(core::trim(*named));
        if (!line.empty()) common = fs::path(core::path_from_bytes(line)).is_absolute()
                                        ? core::path_from_bytes(line)
                                        : git_dir / core::path_from_bytes(line);
    }
    return common;
}

RepositoryFacts repository_facts(const fs::path& git_dir) {
    RepositoryFacts facts;
    const fs::path common = common_dir(git_dir);
    auto config = read_limited(common / "config", kSmallFileLimit);
    if (!config) return facts;
    std::string_view text = *config;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string squeezed;
        // Dropping blanks and case lets one comparison fit each spelling: "\tfileMode = false"
        // becomes "filemode=false". Section headers are not looked at, and just the values that
        // differ from the defaults are searched for.
        for (char c : text.substr(0, end))
            if (c != ' ' && c != '\t' && c != '\r') squeezed.push_back(core::ascii_lower(c));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (squeezed == "objectformat=sha256") facts.id_size = kSha256IdSize;
        if (squeezed == "filemode=false") facts.file_mode = false;
        if (squeezed == "symlinks=false") facts.symlinks = false;
    }
    return facts;
}

// Finds the git folder of a checkout: ".git" itself when it is a folder, else the one a ".git"
// file names, as submodules have it. A ".git" that is a symbolic link gives nothing, because the
// link itself is looked at.
std::optional<std::string> read_git_dir(const fs::path& checkout) {
    const fs::path dot_git = checkout / ".git";
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(dot_git, ec);
    if (ec) return std::nullopt;
    if (fs::is_directory(status)) return core::path_to_utf8(dot_git);
    if (!fs::is_regular_file(status)) return std::nullopt;
    auto text = read_limited(dot_git, kSmallFileLimit);
    if (!text) return std::nullopt;
    std::string_view line = core::trim(*text);
    line = line.substr(0, line.find('\n'));
    line = core::trim(line);
    if (!line.starts_with("gitdir:")) return std::nullopt;
    const fs::path named = core::path_from_bytes(core::trim(line.substr(7)));
    // A relative name such as "../.git/modules/lib" counts from the checkout, not from the folder
    // the program runs in.
    const fs::path dir = named.is_absolute() ? named : checkout / named;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    return core::path_to_utf8(dir);
}

// The id size must be the repository's own: with a wrong one, each field after the id would be
// read from the wrong place. The parser's message is dropped, as the callers only need to know
// that there is no index.
std::optional<std::vector<IndexEntry>> read_index(const fs::path& git_dir, std::size_t id_size) {
    auto bytes = read_limited(git_dir / "index", kIndexLimit);
    if (!bytes) return std::nullopt;
    auto entries = parse_git_index(*bytes, id_size);
    if (!entries) return std::nullopt;
    return std::move(*entries);
}

// Seconds and nanoseconds since 1970 of a file's last change.
std::pair<std::int64_t, std::int64_t> stamp_of(fs::file_time_type time) {
    // The file clock may count from another year, while the index holds times since 1970.
    const auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
    // Rounding down keeps the nanoseconds from going negative: half a second before 1970 becomes
    // -1 s and 500000000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return {seconds.count(), nanoseconds.count()};
}

// Keeps a linked folder in the checkout from leading the reader to a file outside it. The
// checkout's path must already be free of links, because only the file's is resolved here.
bool lies_inside(const fs::path& real_checkout, const fs::path& file) {
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    // Compares whole path parts, so "/a/lib2/x" does not count as inside "/a/lib".
    auto [left, right] = std::mismatch(real_checkout.begin(), real_checkout.end(), real.begin(), real.end());
    return left == real_checkout.end();
}

// The blob id of what the file holds now (a link: its target), or nothing
// when it cannot be read.
std::optional<std::string> current_id(const fs::path& real_checkout, const fs::path& file, bool is_link,
                                      std::size_t id_size) {
    std::error_code ec;
    if (is_link) {
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) return std::nullopt;
        // Git stores a link as a blob of its target's text, so the link is never followed here and
        // needs no check of where it leads.
        return blob_id(core::path_to_utf8(target), id_size);
    }
    if (!lies_inside(real_checkout, file)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // A blob's id covers its length ahead of its content, so the size has to be known before the
    // first byte is hashed.
    BlobHasher hasher(id_size, size);
    std::string piece(kReadPiece, '\0');
    std::uintmax_t taken = 0;
    while (in && taken < size) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        hasher.update(std::string_view(piece).substr(0, got));
        taken += got;
    }
    if (taken != size) return std::nullopt;  // it changed while it was read
    return hasher.finish();
}

// Asks the cheap questions first (type, executable bit, size, time) and reads the content only
// when these leave the matter open. The first difference ends it.
bool entry_changed(const fs::path& checkout, const fs::path& real_checkout, const IndexEntry& entry,
                   const RepositoryFacts& facts, std::pair<std::int64_t, std::int64_t> index_stamp) {
    // A stage other than 0 is one side of a conflict, and an intent-to-add entry has no content
    // staged yet; both differ from a finished entry by nature.
    if (entry.stage != 0 || entry.intent_to_add) return true;
    const fs::path file = checkout / core::path_from_bytes(entry.path);
    std::error_code ec;
    // Looks at a link itself, so a link whose target is gone still exists here. A deleted file
    // ends at the next line as changed.
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::exists(status)) return true;
    const bool is_link = fs::is_symlink(status);
    if (!is_link && !fs::is_regular_file(status)) return true;
    const bool entry_is_link = (entry.mode & kModeTypeMask) == kLink;
    // With core.symlinks off, a link entry checked out as a regular file is no change. A real link
    // where the index holds a file always is.
    if (is_link != entry_is_link && (is_link || facts.symlinks)) return true;
    if (facts.file_mode && !is_link) {
        const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        if (executable != ((entry.mode & 0100) != 0)) return true;
    }
    const std::uint64_t size = is_link ? core::path_to_utf8(fs::read_symlink(file, ec)).size() : fs::file_size(file, ec);
    if (ec) return true;
    // The index keeps only the low 32 bits of a size, so the file's is cut the same way:
    // 4294967301 bytes are recorded as 5.
    if (static_cast<std::uint32_t>(size) != entry.size) return true;
    const auto stamp = stamp_of(fs::last_write_time(file, ec));
    if (ec) return true;
    // A file written in the same moment as the index may have changed after
    // git looked at it, time stamp unchanged: only its content tells.
    const bool same_time = stamp.first == entry.mtime_seconds && stamp.second == entry.mtime_nanoseconds;
    // With the file and its entry at 100 s and the index at 105 s, the file is unchanged without
    // being read; with the index at 100 s too, it is hashed. A differing time alone proves no edit
    // either: a file that was only touched still has its old id.
    if (same_time && stamp < index_stamp) return false;
    auto now = current_id(real_checkout, file, is_link, facts.id_size);
    return !now || *now != entry.id;
}

// A walk for new files stops after this many entries: past it, none is reported.
constexpr std::size_t kUntrackedWalkLimit = 200000;
// Bounds the recursion; what lies in deeper folders is not reported.
constexpr std::size_t kWalkDepthLimit = 128;

// The value of `core.excludesFile` in a config file's text, "~/" opened; none when it names none.
std::optional<fs::path> excludes_file_in(std::string_view text) {
    // Overwritten by each further setting, so the last one in the text wins.
    std::optional<fs::path> found;
    bool in_core = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = core::trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with('[')) {
            in_core = core::ascii_lower(core::trim(line.substr(1, line.find(']') - 1))) == "core";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!in_core || eq == std::string_view::npos) continue;
        if (core::ascii_lower(core::trim(line.substr(0, eq))) != "excludesfile") continue;
        std::string value(core::trim(line.substr(eq + 1)));
        // The quotes go first, so that a quoted "~/ignore" is opened too. The slash is kept: it
        // becomes the home folder followed by "/ignore".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.starts_with("~/")) value = plat::home_dir() + value.substr(1);
        if (!value.empty()) found = core::path_from_bytes(value);
    }
    return found;
}

// The user's own ignore file: core.excludesFile of the repository or the
// user's config, else git's default under the XDG config folder.
std::optional<fs::path> user_excludes_file(const fs::path& common) {
    // The repository's own setting outranks the user's, so the user's files are not even read when
    // it is there.
    if (auto config = read_limited(common / "config", kSmallFileLimit))
        if (auto named = excludes_file_in(*config)) return named;
    const std::string home = plat::home_dir();
    const std::optional<std::string> xdg = plat::env("XDG_CONFIG_HOME");
    const fs::path config_home = xdg && !xdg->empty() ? core::path_from_bytes(*xdg) : core::path_from_bytes(home) / ".config";
    std::vector<fs::path> configs;
    // When set, this variable replaces both of the user's config files, as it does for git.
    if (auto global = plat::env("GIT_CONFIG_GLOBAL")) configs.push_back(core::path_from_bytes(*global));
    else configs = {config_home / "git" / "config", core::path_from_bytes(home) / ".gitconfig"};
    std::optional<fs::path> named;
    for (const fs::path& file : configs)  // the later file wins, as git reads them
        if (auto config = read_limited(file, kSmallFileLimit))
            if (auto in_file = excludes_file_in(*config)) named = in_file;
    if (named) return named;
    // The file need not exist; the caller then reads no patterns from it.
    return config_home / "git" / "ignore";
}

// Shared by the whole recursion. The two sets are only referred to and must outlive the walk.
// `patterns` works as a stack that each folder extends and cuts back, while `seen` only grows, so
// the limit holds for the walk as a whole and not for each folder.
struct UntrackedWalk {
    const std::set<std::string>& tracked;        // every path the index holds
    const std::set<std::string>& tracked_folders;  // every folder a tracked path is in
    std::vector<IgnorePattern> patterns;
    std::size_t seen = 0;
    bool cut = false;
};

// Whether the folder `relative` ("" or "dir/") of the checkout holds a file
// that is neither tracked nor ignored.
bool finds_untracked(UntrackedWalk& walk, const fs::path& checkout, const std::string& relative, std::size_t depth) {
    if (depth > kWalkDepthLimit) return false;
    const fs::path folder = relative.empty() ? checkout : checkout / core::path_from_bytes(relative);
    // Patterns of this folder's .gitignore are added behind the outer ones and taken off again at
    // the end, so they do not reach its sibling folders.
    const std::size_t kept = walk.patterns.size();
    // As git does, a .gitignore that is a link is not followed.
    std::error_code link_error;
    const bool own_file = fs::is_regular_file(fs::symlink_status(folder / ".gitignore", link_error));
    if (auto text = own_file ? read_limited(folder / ".gitignore", kSmallFileLimit) : std::nullopt) {
        std::vector<IgnorePattern> more = parse_ignore_file(*text, relative);
        walk.patterns.insert(walk.patterns.end(), more.begin(), more.end());
    }
    bool found = false;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && !found; it.increment(ec)) {
        // Counts each entry met, the ignored ones too. Once it is past the limit, the folders
        // further out stop at their next entry as well.
        if (++walk.seen > kUntrackedWalkLimit) {
            walk.cut = true;
            break;
        }
        const std::string name = core::path_to_utf8(it->path().filename());
        if (name == ".git") continue;
        const std::string path = relative + name;
        std::error_code type_error;
        const fs::file_status status = it->symlink_status(type_error);
        if (type_error) continue;
        if (fs::is_directory(status)) {
            if (walk.tracked.contains(path)) continue;  // a submodule of its own
            // An ignored folder is not entered, so nothing in it is reported, which is also how
            // git treats it.
            if (is_ignored(walk.patterns, path, true)) continue;
            if (!walk.tracked_folders.contains(path)) {
                // A folder with no tracked file: new if anything in it is not ignored.
                std::error_code nested;
                if (fs::exists(it->path() / ".git", nested)) {
                    // A repository that the index does not know counts as new by itself, without a
                    // look at its files.
                    found = true;
                    break;
                }
            }
            // The slash belongs to the form `relative` must have, since names are simply appended
            // to it. A folder with nothing in it yields false, and git does not report empty
            // folders either.
            found = finds_untracked(walk, checkout, path + "/", depth + 1);
        } else if (fs::is_regular_file(status) || fs::is_symlink(status)) {
            // Sockets, pipes and devices never come here, as git does not track them.
            found = !walk.tracked.contains(path) && !is_ignored(walk.patterns, path, false);
        }
    }
    // Must run on each way out of the loop, which is why the loop breaks and does not return.
    walk.patterns.resize(kept);
    return found && !walk.cut;
}

}  // namespace

std::expected<std::vector<IndexEntry>, std::string> parse_git_index(std::string_view bytes, std::size_t id_size) {
    return parse_index_entries(bytes, id_size, nullptr);
}

// Reads a 12-byte header (signature, version, number of entries) and then the entries one after
// another. The first bad entry fails the whole read, so a caller never gets part of a list.
// `end_of_entries` may be null and is set only on success; index_root_tree goes on from there.
std::expected<std::vector<IndexEntry>, std::string> parse_index_entries(std::string_view bytes, std::size_t id_size,
                                                                        std::size_t* end_of_entries) {
    const std::string damaged = "The index is damaged";
    if (bytes.size() < 12 || bytes.substr(0, 4) != "DIRC") return std::unexpected(damaged + ": no index header.");
    const std::uint32_t version = be32(bytes, 4);
    if (version < 2 || version > 4) return std::unexpected("Index version " + std::to_string(version) + " is not known.");
    // The count comes from the file, so no memory is reserved by it: one that is too high simply
    // runs into the checks for a cut-off entry.
    const std::uint32_t count = be32(bytes, 8);
    std::vector<IndexEntry> entries;
    std::size_t at = 12;
    std::string previous;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::size_t start = at;
        // Covers the reads up to the flags: with 20-byte ids an entry needs at least 40 + 20 + 2 =
        // 62 bytes. `at` never passes the end, so the subtraction cannot wrap.
        if (bytes.size() - at < kEntryFixed + id_size + 2) return std::unexpected(damaged + ": an entry is cut off.");
        IndexEntry entry;
        // The fields skipped between these are the change time, device, inode, owner and group,
        // which the comparison does not use.
        entry.mtime_seconds = be32(bytes, at + 8);
        entry.mtime_nanoseconds = be32(bytes, at + 12);
        entry.mode = be32(bytes, at + 24);
        entry.size = be32(bytes, at + 36);
        entry.id = std::string(bytes.substr(at + kEntryFixed, id_size));
        at += kEntryFixed + id_size;
        const std::uint16_t flags = be16(bytes, at);
        at += 2;
        entry.assume_unchanged = (flags & kAssumeValid) != 0;
        // Two bits below the extended one: flags of 0x2005 give stage 2. The low twelve bits hold
        // the path's length, which is not used because the path is read up to its NUL.
        entry.stage = static_cast<std::uint8_t>((flags >> 12) & 3);
        if (version >= 3 && (flags & kExtended)) {
            if (bytes.size() - at < 2) return std::unexpected(damaged + ": an entry is cut off.");
            const std::uint16_t extended = be16(bytes, at);
            at += 2;
            entry.skip_worktree = (extended & kSkipWorktree) != 0;
            entry.intent_to_add = (extended & kIntentToAdd) != 0;
        }
        if (version == 4) {
            // The number of bytes to take off the previous path, then the rest.
            std::uint64_t strip = 0;
            for (bool first = true;; first = false) {
                // Checked in each round, so a long run of continuing bytes fails before the shifts
                // can overflow.
                if (at >= bytes.size() || strip > previous.size()) return std::unexpected(damaged + ": a path is cut off.");
                const unsigned char c = static_cast<unsigned char>(bytes[at++]);
                // Each further byte adds one before the shift, so no number has two spellings:
                // 0x80 0x05 gives ((0 + 1) << 7) + 5 = 133.
                if (!first) strip += 1;
                strip = (strip << (first ? 0 : 7)) + (c & 127);
                if (!(c & 128)) break;
            }
            if (strip > previous.size()) return std::unexpected(damaged + ": a path is cut off.");
            const std::size_t end = bytes.find('\0', at);
            if (end == std::string_view::npos) return std::unexpected(damaged + ": a path is cut off.");
            // With "src/a.cpp" before it, a strip of 5 and the rest "b.cpp" make "src/b.cpp".
            // Entries of version 4 have no padding, so the next one starts right after the NUL.
            entry.path = previous.substr(0, previous.size() - strip) + std::string(bytes.substr(at, end - at));
            at = end + 1;
        } else {
            const std::size_t end = bytes.find('\0', at);
            if (end == std::string_view::npos) return std::unexpected(damaged + ": a path is cut off.");
            entry.path = std::string(bytes.substr(at, end - at));
            // Entries are padded with NULs to a multiple of eight bytes.
            const std::size_t length = (end - start + 8) & ~std::size_t(7);
            // 70 bytes up to the path's end make a length of 72, and 72 bytes make 80, so at least
            // one NUL always follows the path.
            if (length > bytes.size() - start) return std::unexpected(damaged + ": an entry is cut off.");
            at = start + length;
        }
        // Kept for the next entry's shortened path, and copied before the entry is moved away.
        previous = entry.path;
        entries.push_back(std::move(entry));
    }
    if (end_of_entries) *end_of_entries = at;
    return entries;
}

// Gives the id of the tree the whole index would make, if git left it in the "TREE" extension.
// Nothing means only that it is not known; the caller then has to compare entry by entry.
std::optional<std::string> index_root_tree(std::string_view bytes, std::size_t end_of_entries, std::size_t id_size) {
    // Extensions follow the entries, each a signature and a size; the index's own id ends the file.
    std::size_t at = end_of_entries;
    // Testing the size first keeps the subtraction from wrapping when the data is shorter than one
    // id.
    while (bytes.size() >= id_size && at + 8 <= bytes.size() - id_size) {
        const std::string_view signature = bytes.substr(at, 4);
        const std::uint32_t size = be32(bytes, at + 4);
        at += 8;
        if (size > bytes.size() - id_size - at) return std::nullopt;
        if (signature == "TREE") {
            // The root first: an empty path, "{entries} {subtrees}\n", its id unless invalidated (-1).
            std::string_view tree = bytes.substr(at, size);
            if (tree.empty() || tree[0] != '\0') return std::nullopt;
            const std::size_t line_end = tree.find('\n');
            if (line_end == std::string_view::npos) return std::nullopt;
            const std::string_view counts = tree.substr(1, line_end - 1);
            if (counts.empty() || counts[0] == '-' || tree.size() - line_end - 1 < id_size) return std::nullopt;
            return std::string(tree.substr(line_end + 1, id_size));
        }
        // Other extensions are stepped over by their size, whatever they hold.
        at += size;
    }
    return std::nullopt;
}

std::optional<std::string> checkout_git_dir(std::string_view checkout) {
    return read_git_dir(core::path_from_bytes(checkout));
}

// The list comes from the index, not from .gitmodules. Submodules in conflict are left out, and so
// are paths that could lead out of `top`, because callers append them to it. When the index cannot
// be read the list is empty.
std::vector<std::string> recorded_submodules(std::string_view top) {
    std::vector<std::string> paths;
    auto git_dir = checkout_git_dir(top);
    if (!git_dir) return paths;
    const fs::path dir = core::path_from_bytes(*git_dir);
    auto entries = read_index(dir, repository_facts(dir).id_size);
    if (!entries) return paths;
    for (IndexEntry& entry : *entries)
        if ((entry.mode & kModeTypeMask) == kGitlink && entry.stage == 0 && plain_relative_path(entry.path))
            paths.push_back(std::move(entry.path));
    return paths;
}

bool has_changes_inside(std::string_view checkout) {
    const fs::path folder = core::path_from_bytes(checkout);
    auto git_dir = read_git_dir(folder);
    if (!git_dir) return false;
    const fs::path dir = core::path_from_bytes(*git_dir);
    const RepositoryFacts facts = repository_facts(dir);
    auto entries = read_index(dir, facts.id_size);
    if (!entries) return false;
    std::error_code ec;
    // Marks the moment from which a file's time no longer proves anything; entry_changed compares
    // against it.
    const auto index_stamp = stamp_of(fs::last_write_time(dir / "index", ec));
    if (ec) return false;
    // Resolved once for all entries, because lies_inside needs a path without links.
    const fs::path real_checkout = fs::canonical(folder, ec);
    if (ec) return false;
    for (const IndexEntry& entry : *entries) {
        const std::uint32_t type = entry.mode & kModeTypeMask;
        if (type != kRegular && type != kLink) continue;  // a nested submodule, a sparse folder
        // The first two are marks that tell git not to look at the file. A sparse checkout leaves
        // such files out on purpose, and they must not count as deleted.
        if (entry.skip_worktree || entry.assume_unchanged || !plain_relative_path(entry.path)) continue;
        if (entry_changed(folder, real_checkout, entry, facts, index_stamp)) return true;
    }
    return false;
}

// Compares the index with the tree of the HEAD commit. Whatever cannot be read, from the refs to
// the objects, is answered with false.
bool has_staged_changes(std::string_view checkout) {
    const fs::path folder = core::path_from_bytes(checkout);
    auto git_dir = read_git_dir(folder);
    if (!git_dir) return false;
    const fs::path dir = core::path_from_bytes(*git_dir);
    const fs::path common = common_dir(dir);
    std::error_code ec;
    if (fs::exists(common / "reftable", ec)) return false;  // refs this reader does not read
    const RepositoryFacts facts = repository_facts(dir);
    auto bytes = read_limited(dir / "index", kIndexLimit);
    if (!bytes) return false;
    std::size_t end_of_entries = 0;
    auto entries = parse_index_entries(*bytes, facts.id_size, &end_of_entries);
    if (!entries) return false;
    auto head = head_commit(dir, common, facts.id_size);
    if (!head) return false;
    TreeFiles committed;
    // Before the first commit there is no tree to load; `committed` stays empty and each staged
    // file counts as a change.
    if (*head) {
        ObjectStore store(common / "objects", facts.id_size);
        auto tree = store.commit_tree(**head);
        if (!tree) return false;
        // An index whose whole tree git has written down tells it without a walk.
        if (auto written = index_root_tree(*bytes, end_of_entries, facts.id_size)) return *written != *tree;
        auto files = store.tree_files(*tree);
        if (!files) return false;
        committed = std::move(*files);
    }
    std::size_t matched = 0;
    for (const IndexEntry& entry : *entries) {
        if (entry.stage != 0) return true;  // a conflict
        if (entry.intent_to_add) continue;  // not staged yet, only announced
        const std::uint32_t type = entry.mode & kModeTypeMask;
        if (type != kRegular && type != kLink && type != kGitlink) return false;  // a sparse folder: cannot tell
        const auto found = committed.find(entry.path);
        if (found == committed.end() || found->second.mode != entry.mode || found->second.id != entry.id) return true;
        ++matched;
    }
    // Each match used up one committed path, so a lower count means a deletion was staged: three
    // committed files and two matching entries give 2 against 3.
    return matched != committed.size();  // a committed file left the index
}

bool has_untracked_files(std::string_view checkout) {
    const fs::path folder = core::path_from_bytes(checkout);
    auto git_dir = read_git_dir(folder);
    if (!git_dir) return false;
    const fs::path dir = core::path_from_bytes(*git_dir);
    const fs::path common = common_dir(dir);
    auto entries = read_index(dir, repository_facts(dir).id_size);
    if (!entries) return false;
    std::set<std::string> tracked, tracked_folders;
    for (const IndexEntry& entry : *entries) {
        // Entries of each stage go in, so a file in conflict is not taken for a new one.
        tracked.insert(entry.path);
        // "a/b/c.txt" adds "a" and "a/b", in the same form without a last slash that the walk
        // looks up.
        for (std::size_t slash = entry.path.find('/'); slash != std::string::npos; slash = entry.path.find('/', slash + 1))
            tracked_folders.insert(entry.path.substr(0, slash));
    }
    UntrackedWalk walk{tracked, tracked_folders, {}};
    // Patterns are gathered from the weakest to the strongest as git ranks them: the user's file,
    // then info/exclude, then each .gitignore on the way down.
    if (auto file = user_excludes_file(common))
        if (auto text = read_limited(*file, kSmallFileLimit)) walk.patterns = parse_ignore_file(*text, "");
    // This file lies in the shared folder, so it holds for linked worktrees too.
    if (auto text = read_limited(common / "info" / "exclude", kSmallFileLimit)) {
        std::vector<IgnorePattern> more = parse_ignore_file(*text, "");
        walk.patterns.insert(walk.patterns.end(), more.begin(), more.end());
    }
    return finds_untracked(walk, folder, "", 0);
}

InsideChanges changes_inside(std::string_view checkout) {
    InsideChanges changes;
    // Commits and trees are read only when the worktree shows no edit, since one of the two is
    // enough. New files are looked for in either case, as they have a field of their own.
    changes.modified = has_changes_inside(checkout) || has_staged_changes(checkout);
    changes.untracked = has_untracked_files(checkout);
    return changes;
}

}  // namespace git
