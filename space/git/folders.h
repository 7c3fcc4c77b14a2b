#pragma once
// Helpers of the new-project path: a free name for a new project's folder,
// making that folder (with git's repository in it when asked), and listing
// a folder apart from its ".git", so that a folder that holds only a
// repository counts as empty.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plat/listing.h"

namespace git {

// What the free-folder check of a new project's folder found.
enum class ProjectFolderStatus { free, empty, full, file };

// The New project form as the start page opens it.
struct NewProjectForm {
    std::string folder;
    bool track_with_git = true;
    std::string cached_path;  // the folder last checked and what was there
    ProjectFolderStatus cached_status = ProjectFolderStatus::free;
    bool choose_asked = false;
    bool set_up_asked = false;
};

inline constexpr std::string_view kProjectBaseName = "my-app";
inline constexpr int kProjectNameTries = 99;  // "my-app", then "my-app-2" up to "my-app-99"

// A fresh form whose folder is the parent joined with the first of
// "my-app", "my-app-2" ... "my-app-99" that does not exist ("my-app" when
// all do); an empty parent gives an empty folder.
NewProjectForm free_project_folder(std::string_view parent);

// Makes the folder and its parents, then git's repository in it when
// `track_changes` is set and no ".git" is there. The error is in plain words.
std::expected<void, std::string> make_project_folder(std::string_view folder, bool track_changes);

// A folder's entries in the system's order, without one named ".git" and
// without entries whose names could not be read.
class FolderEntries {
public:
    explicit FolderEntries(std::string_view folder);
    // The next entry, or none at the end (and every time after it).
    std::optional<plat::FolderEntry> next();
    // The folder could be listed at all.
    bool listed() const { return listed_; }

private:
    std::optional<std::vector<plat::FolderEntry>> entries_;
    std::size_t at_ = 0;
    bool listed_ = false;
};

// The next entry of a listing in progress that is not ".git".
inline std::optional<plat::FolderEntry> entries_except_git(FolderEntries& listing) { return listing.next(); }

}  // namespace git
