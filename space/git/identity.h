#pragma once
// The name and e-mail address git writes into a commit. A machine where git
// was never set up has neither, and git refuses to commit; the program asks
// the user for them where a commit needs them and sets them for the project,
// or with the user's own settings for every project.

#include <optional>
#include <string>
#include <string_view>

#include "space/git/run.h"

namespace git {

struct Identity {
    std::string name;
    std::string email;
    bool operator==(const Identity&) const = default;
};

// Where set_identity writes: the project's own settings, or the user's
// (git config --global), which every project reads.
enum class IdentityScope : std::uint8_t { Project, User };

// What git's settings give `folder` for user.name and user.email, each
// trimmed; an unset one is empty.
Identity read_identity(std::string_view folder);
bool identity_complete(const Identity& identity);

// What the form lacks or holds that git would refuse, in words for the
// form ("Give your name", "Give your e-mail address", ...); none when the
// two can be set. Checks the values trimmed.
std::optional<std::string> identity_problem(const Identity& identity);

// Sets user.name and user.email (trimmed) in `scope`, after identity_problem
// has nothing to say. The values are arguments after "--", never options.
GitResult set_identity(std::string_view folder, const Identity& identity, IdentityScope scope);

// The message commit_task_work gives when the folder has no identity to
// commit with.
inline constexpr std::string_view kIdentityMissing = "Git needs your name and e-mail address to commit";

// Whether a failure's message says that git has no identity to commit
// with: kIdentityMissing, or git's own words for it.
bool identity_unknown(std::string_view message);

}  // namespace git
