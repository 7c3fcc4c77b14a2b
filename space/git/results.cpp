/*
 * Picks a fixed pair of phrases by operation, then lets the outcome decide which one becomes the
 * toast, or that there is none.
 */
#include "space/git/results.h"

namespace git {

namespace {

struct Words {
    const char* success;  // none for a status read
    const char* failure;
};

Words words_of(GitOperation operation) {
    switch (operation) {
    case GitOperation::StatusRead: return {nullptr, "Git could not read the folder"};
    case GitOperation::CreateRepository: return {"Repository created", "Git could not create the repository"};
    case GitOperation::Pull: return {"Pulled", "Git could not pull"};
    case GitOperation::Push: return {"Pushed", "Git could not push"};
    case GitOperation::Fetch: return {"Fetched", "Git could not fetch"};
    case GitOperation::Publish:
    case GitOperation::PublishPrivate: return {"Published to GitHub", "It could not be published to GitHub"};
    case GitOperation::Commit: return {"Committed", "Git could not commit"};
    case GitOperation::SwitchBranch: return {"Switched branch", "Git could not switch the branch"};
    }
    // Each case returns, so only a value outside the enumerators gets here; without this, control
    // would run off the function's end.
    return {nullptr, "Git could not read the folder"};
}

}  // namespace

std::optional<core::Toast> git_done_toast(GitOperation operation,
                                          const std::optional<std::expected<void, std::string>>& outcome) {
    // Has to come first: the tests below dereference the optional.
    if (!outcome) return std::nullopt;
    const Words words = words_of(operation);
    // Tests the inner expected: a Push failing with "rejected" gives "Git could not push" and
    // "rejected".
    if (!*outcome) return core::Toast{words.failure, outcome->error(), core::ToastLevel::Error};
    // Checked after failure, so a failed StatusRead still gets its toast.
    if (!words.success) return std::nullopt;
    return core::Toast{words.success, "", core::ToastLevel::Success};
}

}  // namespace git
