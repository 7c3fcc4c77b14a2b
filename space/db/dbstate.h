#pragma once
// The database feature's state: the editor's install as its jobs leave it,
// the job that runs on it, and what the feature needs of the App (DbHost).

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/db/client.h"
#include "space/db/editor.h"
#include "space/db/history.h"
#include "space/db/page.h"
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
    // Absent until the workspace first needs the helper; dropped (which ends
    // the helper) before the DB editor program is removed.
    std::optional<DbHelperClient> client;
    // The open project's SQL history, read back when the client is made.
    SqlHistory history;
    std::optional<std::string> history_project;
    // The database page while it is open.
    std::optional<DbWorkspace> workspace;
    // Where the project's data lives, as the title bar's switch chose it:
    // 0 Local, 1 Staging, 2 Prod. Only Local lets the page write.
    std::uint8_t environment = 0;
    std::uint64_t revision = 0;  // counts what changes the page: answers, requests
};

struct DbHost {
    std::optional<std::string> project;  // the open project's folder
    std::string local;                   // the program's local folder (local_root)
    EditorSource source;
    // Runs the job off the UI thread; false when no thread could be started.
    std::function<bool(std::function<void()>)> try_start_thread;
    std::function<void(Event)> send;  // from any thread: hands a report to the UI thread
    std::function<void(core::Toast)> toast;
    std::function<void()> repaint;  // the UI thread draws a frame soon
    std::string settings;            // the settings folder
    // Starts the helper for the client; the real program when empty.
    HelperStart start_helper;
    // The open project's database address, or nothing.
    std::function<std::optional<std::string>()> database_url;
    std::uint8_t environment = 0;  // 0 Local, 1 Staging, 2 Prod
    std::function<void(std::string)> hand_off;  // a migration task for an agent
};

// The client, made on first use with the host's way to start the helper;
// the project's history is read back then.
DbHelperClient& ensure_client(DbState& state, const DbHost& host);

// Adds an answered run to the history and saves it for the open project.
void record_run(DbState& state, HistoryEntry entry, const DbHost& host);

// Applies a report; the toast it gives, if any.
std::optional<core::Toast> apply_event(DbState& state, const Event& event);

// A finished editor job frees the job slot, whichever project it reported to.
void editor_job_ended(DbState& state, const Event& event);

// Opens the page on the project's database, or closes it.
void open_database_page(DbState& state, const DbHost& host);
void close_database_page(DbState& state);
// Reads the project's database address again and connects to it afresh,
// starting the helper again when it stopped or gave up; the page stays.
void retry_database_page(DbState& state, const DbHost& host);

// Applies one of the feature's requests on the UI thread.
void apply_request(DbState& state, const DbRequest& request, const DbHost& host);

}  // namespace db
