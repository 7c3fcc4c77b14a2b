/*
 * Reads folders and single paths into entries that tell links, folders and other files apart,
 * judging a link as a link and then following it only to learn whether it leads to a folder. The
 * type given by the directory listing is used where it suffices, and a stat call fills in what it
 * lacks. list_folder and read_folder share one reading and differ in whether the reason for a
 * failure is kept; list_folder_sized does its own, as it also needs file sizes.
 */
#include "plat/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/toml.h"

namespace plat {

namespace {

std::string reason_of(int error) {
    switch (error) {
        case EACCES: case EPERM: return "permission denied";
        case ENOTDIR: return "it is not a folder";
        case ENOENT: return "it does not exist";
        default: return std::strerror(error);
    }
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_folder(std::string_view folder) {
    auto entries = read_folder(folder);
    if (!entries) return std::nullopt;
    return std::move(*entries);
}

std::optional<std::vector<FolderEntry>> list_folder_sized(std::string_view folder) {
    const int fd = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // On success `dir` owns the descriptor, which stays usable for the fstatat calls until
    // closedir; on failure it is still ours to close.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        // Linux file names are plain bytes and needn't be UTF-8; such a name is kept as it is and
        // only flagged.
        entry.name_valid = core::is_utf8(entry.name);
        unsigned char type = e->d_type;
        // Each file is asked of the open folder by its name alone; the
        // answer also settles a type the listing left unknown.
        if (type == DT_REG || type == DT_UNKNOWN) {
            struct stat info {};
            // Without AT_SYMLINK_NOFOLLOW a link of unknown type would be taken for its target. If
            // the call fails, as when the file has just been deleted, the entry stays in the list
            // without a size.
            if (fstatat(fd, e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(info.st_mode)) type = DT_LNK;
                else if (S_ISDIR(info.st_mode)) type = DT_DIR;
                else if (info.st_size > 0) entry.size = static_cast<std::uint64_t>(info.st_size);
            }
        }
        entry.is_link = type == DT_LNK;
        if (entry.is_link) {
            struct stat target {};
            // Flag 0 follows the link; a dangling one fails here and counts as no folder.
            entry.is_folder = fstatat(fd, e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else {
            entry.is_folder = type == DT_DIR;
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);  // closes fd too
    return entries;
}

// Linux has a single tree and no drive letters, so no bit is set.
std::uint32_t logical_drive_mask() { return 0; }

std::expected<std::vector<FolderEntry>, std::string> read_folder(std::string_view folder) {
    std::string path(folder);
    DIR* dir = opendir(path.c_str());
    if (!dir) return std::unexpected(reason_of(errno));
    std::vector<FolderEntry> entries;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        entry.name_valid = core::is_utf8(entry.name);
        unsigned char type = e->d_type;
        // Some file systems don't report types; only their entries cost an lstat here.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            std::string full = path + "/" + entry.name;
            if (lstat(full.c_str(), &info) == 0) {
                if (S_ISLNK(info.st_mode)) type = DT_LNK;
                else if (S_ISDIR(info.st_mode)) type = DT_DIR;
            }
        }
        entry.is_link = type == DT_LNK;
        if (entry.is_link) {
            struct stat target {};
            std::string full = path + "/" + entry.name;
            entry.is_folder = stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        } else {
            entry.is_folder = type == DT_DIR;
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

std::optional<EntryFacts> entry_facts(std::string_view path) {
    struct stat info {};
    // Describes a link itself, not its target, so a dangling link still has facts.
    if (lstat(std::string(path).c_str(), &info) != 0) return std::nullopt;
    EntryFacts facts;
    facts.is_link = S_ISLNK(info.st_mode);
    facts.is_folder = S_ISDIR(info.st_mode);
    facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    // A time before 1970 leaves `modified_ns` at its default. Widening to 128 bits before
    // multiplying keeps large second counts from overflowing: 5 s and 20 ns give 5000000020.
    if (info.st_mtim.tv_sec >= 0)
        facts.modified_ns = static_cast<unsigned __int128>(info.st_mtim.tv_sec) * 1'000'000'000u +
                            static_cast<unsigned __int128>(info.st_mtim.tv_nsec);
    return facts;
}

}  // namespace plat
