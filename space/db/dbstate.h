#pragma once
// The database feature's state: the editor's install as its jobs leave it,
// the job that runs on it, and what the feature needs of the App (DbHost).

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/db/editor.h"
#include "space/db/events.h"
#include "space/db/requests.h"
#include "space/db/results.h"

namespace db {

// The one DB editor job that may run: a download or a removal.
enum class EditorJob : std::uint8_t { Idle, Downloading, Removing };

struct DbState {
    EditorInstall editor;
    EditorJob job = EditorJob::Idle;
    // Shared with the running download, which polls it; only ever set.
    std::shared_ptr<std::atomic<bool>> install_cancel;
};

struct DbHost {
    std::optional<std::string> project;  // the open project's folder
    std::string local;                   // the program's local folder (local_root)
    EditorSource source;
    // Runs the job off the UI thread; false when no thread could be started.
    std::function<bool(std::function<void()>)> try_start_thread;
    std::function<void(Event)> send;  // from any thread: hands a report to the UI thread
    std::function<void(core::Toast)> toast;
};

// Applies a report; the toast it gives, if any.
std::optional<core::Toast> apply_event(DbState& state, const Event& event);

// A finished editor job frees the job slot, whichever project it reported to.
void editor_job_ended(DbState& state, const Event& event);

// Applies one of the feature's requests on the UI thread.
void apply_request(DbState& state, const DbRequest& request, const DbHost& host);

}  // namespace db
