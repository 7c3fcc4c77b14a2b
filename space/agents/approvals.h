#pragma once
// The roles the user approved, kept in approvals.json of the settings folder
// and keyed by the project's full path. They live outside the project on
// purpose: a repository that is cloned or downloaded cannot bring its roles
// along already approved. An approval holds the exact text that was
// approved, so a role edited afterwards needs approving again.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agents {

struct RoleApproval {
    std::string name;
    std::string text;  // the role file's whole text as approved

    bool operator==(const RoleApproval&) const = default;
};

// <settings folder>/approvals.json.
std::string approvals_path(std::string_view settings_dir);
// The project's full path as approvals.json keys it: absolute, links
// resolved, no "." or ".." parts and no separator at its end, its bytes
// that are not UTF-8 as U+FFFD.
std::string approval_key(std::string_view project);

// The project's approvals in file order; none when the file does not exist.
// Text that is not UTF-8 reads as U+FFFD (so an approval of it matches no
// role file, which is UTF-8), and entries of the project that are not
// approvals count for nothing: `damage` then says so.
struct LoadedApprovals {
    std::vector<RoleApproval> approvals;
    std::optional<std::string> damage;
};
// A file that cannot be read, or is not the JSON object this program
// writes, gives its message; so does an empty settings folder name.
std::expected<LoadedApprovals, std::string> load_approvals(std::string_view settings_dir, std::string_view project);

// True only while `text` equals the approved text byte for byte.
bool role_approved(const std::vector<RoleApproval>& approvals, std::string_view name, std::string_view text);

// Drops every approval of `name` in the project and, with a text, appends
// (name, text); other projects' approvals stay as they are. The file is
// written atomically and never over one that cannot be read; one that held
// text that is not UTF-8 is first kept aside as approvals.broken-N.json.
std::expected<void, std::string> set_approval(std::string_view settings_dir, std::string_view project,
                                              std::string_view name, std::optional<std::string_view> text);

}  // namespace agents
