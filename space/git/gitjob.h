#pragma once
// The open project's Git job, over a narrow host: one background thread at
// a time runs a Git panel action, reads the repository's status and change
// history again and hands all of it back as a GitDone event.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/git/actions.h"
#include "space/git/gitstate.h"
#include "space/git/results.h"

namespace git {

struct GitHost {
    std::optional<std::string> project;  // the open project's folder
    // False when no one takes the job's report (a test's window): nothing starts.
    bool can_report = false;
    // Runs the job off the UI thread; false when no thread could be started.
    std::function<bool(std::function<void()>)> try_start_thread;
    std::function<void(GitDone)> send;  // from the job's thread
    std::function<void(core::Toast)> toast;
};

// ReadAgain only reads again. Nothing starts when no project is open or a
// Git job runs already.
void run_git_job(GitState& git, RunPanelAction request, const GitHost& host);
// run_git_job of an action that takes no text.
void refresh_git(GitState& git, GitPanelAction action, const GitHost& host);

}  // namespace git
