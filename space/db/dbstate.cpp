/*
 * Applies requests and reports to one shared DbState. apply_request opens, closes or reconnects
 * the page, records runs, and starts or cancels the editor jobs. Those jobs run on worker threads
 * and never touch the state: they pass events to host.send, as the helper's answers do, and
 * apply_event folds them in. The job field admits one install or removal at a time until a final
 * report frees it. The client is made on first need and outlives a closed page; a removal drops
 * it.
 */
#include "space/db/dbstate.h"

#include <utility>

#include "space/db/helperproc.h"
#include "space/db/pump.h"

namespace db {
namespace {

// EditorProgress alone leaves the job running; a new outcome type would count as final and free
// the job slot.
bool is_final(const EditorJobOutcome& outcome) { return !std::holds_alternative<EditorProgress>(outcome); }

void start_install(DbState& state, const DbHost& host) {
    if (state.job != EditorJob::Idle || !host.try_start_thread || !host.send) return;
    // The state and the worker each hold a reference, so the worker can still poll the flag after
    // the state has let go of its own.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::string project = host.project.value_or("");
    auto body = [cancel, project, local = host.local, source = host.source, send = host.send] {
        install_db_editor(local, source, *cancel,
                          [&](EditorJobOutcome outcome) { send(DbEditorJobDone{project, std::move(outcome)}); });
    };
    if (!host.try_start_thread(std::move(body))) {
        if (host.toast)
            host.toast({"The DB editor was not installed", "No worker thread could be started.", core::ToastLevel::Error});
        return;
    }
    // Set only once a thread runs: after a failed start the job stays Idle and another install can
    // be asked for.
    state.job = EditorJob::Downloading;
    state.install_cancel = std::move(cancel);
    state.editor.state = EditorState::Installing;
    state.editor.error.clear();
}

void start_removal(DbState& state, const DbHost& host) {
    if (state.job != EditorJob::Idle || !host.try_start_thread || !host.send) return;
    // No helper may run from the folder that goes.
    close_database_page(state);
    // The page closes first because close_database_page needs the client to stop its work and
    // close its connection. If no thread starts, the client stays gone and ensure_client makes
    // another on the next use.
    state.client.reset();
    std::string project = host.project.value_or("");
    auto body = [project, local = host.local, send = host.send] {
        auto removed = remove_db_editor(local);
        send(DbEditorJobDone{project, removed ? EditorJobOutcome{EditorRemoved{}}
                                              : EditorJobOutcome{EditorFailed{removed.error()}}});
    };
    if (!host.try_start_thread(std::move(body))) {
        if (host.toast)
            host.toast({"The DB editor was not removed", "No worker thread could be started.", core::ToastLevel::Error});
        return;
    }
    state.job = EditorJob::Removing;
    state.editor.progress.clear();
}

}  // namespace

std::optional<core::Toast> apply_event(DbState& state, const Event& event) {
    return std::visit(
        [&](const auto& report) -> std::optional<core::Toast> {
            using T = std::decay_t<decltype(report)>;
            if constexpr (std::is_same_v<T, DbEditorJobDone>) {
                editor_job_ended(state, event);
                return apply_editor_job(state.editor, report.outcome);
            } else if constexpr (std::is_same_v<T, HelperAnswered>) {
                // An answer that arrives once a removal has dropped the client is ignored.
                if (state.client) state.client->receive(report.report);
                ++state.revision;
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, DiagramLayoutsRead>) {
                return std::nullopt;  // the frame this wakes takes the layouts
            } else {
                // This branch takes every event type not named above and reads its message, so a
                // new type without one fails to compile here.
                std::optional<std::string> told = history_save_failed(state.history, report.message);
                if (!told) return std::nullopt;
                return core::Toast{"The SQL history was not saved", *told, core::ToastLevel::Warning};
            }
        },
        event);
}

void editor_job_ended(DbState& state, const Event& event) {
    const auto* done = std::get_if<DbEditorJobDone>(&event);
    if (!done || !is_final(done->outcome)) return;
    state.job = EditorJob::Idle;
    state.install_cancel.reset();
}

DbHelperClient& ensure_client(DbState& state, const DbHost& host) {
    // Checked before the early return, so a live client does not keep the previous project's
    // history in place. With no open project the history stays as it is.
    if (host.project && state.history_project != host.project) {
        LoadedHistory loaded = load_history(host.settings, *host.project);
        state.history = std::move(loaded.history);
        state.history_project = host.project;
        if (loaded.problem && host.toast)
            host.toast({"The SQL history was kept aside", *loaded.problem, core::ToastLevel::Warning});
    }
    if (state.client) return *state.client;
    HelperStart start = host.start_helper;
    if (!start) {
        auto send = host.send;
        std::string project = host.project.value_or("");
        start = helper_start(helper_program(host.local), [send, project](HelperReport report) {
            if (send) send(HelperAnswered{project, std::move(report)});
        });
    }
    state.client.emplace(std::move(start), host.repaint);
    return *state.client;
}

void record_run(DbState& state, HistoryEntry entry, const DbHost& host) {
    add_entry(state.history, std::move(entry));
    // The entry is in memory by now, but it is saved only when the history was loaded for the open
    // project; otherwise one project's runs would be stored as another's.
    if (!host.project || state.history_project != host.project) return;
    auto send = host.send;
    std::string project = *host.project;
    save_history(state.history, host.settings, project, [send, project](std::string message) {
        if (send) send(HistoryNotSaved{project, std::move(message)});
    });
}

void open_database_page(DbState& state, const DbHost& host) {
    close_database_page(state);
    DbWorkspace workspace;
    workspace.environment = host.environment;
    workspace.project = host.project;
    if (host.send && host.project)
        workspace.wake = [send = host.send, project = *host.project] { send(DiagramLayoutsRead{project}); };
    // Without an address the page still opens, but has no connection, and ensure_client is not
    // called.
    if (std::optional<std::string> url = host.database_url ? host.database_url() : std::nullopt) {
        workspace.address = *url;
        workspace.connection = ensure_client(state, host).open_connection(*url);
    }
    state.workspace = std::move(workspace);
    ++state.revision;
}

void close_database_page(DbState& state) {
    if (!state.workspace) return;
    DbHelperClient* client = state.client ? &*state.client : nullptr;
    // Work stops while the connection is still open. The client itself stays, ready for the next
    // page.
    stop_database_work(state.workspace->page, client, state.workspace->connection);
    if (client && state.workspace->connection) client->close_connection(*state.workspace->connection);
    state.workspace.reset();
    ++state.revision;
}

void retry_database_page(DbState& state, const DbHost& host) {
    if (!state.workspace) return;
    DbWorkspace& workspace = *state.workspace;
    DbHelperClient* client = state.client ? &*state.client : nullptr;
    stop_database_work(workspace.page, client, workspace.connection);
    if (client && workspace.connection) client->close_connection(*workspace.connection);
    // Cleared before the address is read, so a retry that finds none leaves no handle to the
    // closed connection.
    workspace.connection.reset();
    workspace.schema_asked = false;
    // A corrected .env is what a retry is for: the address is read again.
    const std::optional<std::string> url = host.database_url ? host.database_url() : std::nullopt;
    workspace.address = url.value_or("");
    if (url) {
        DbHelperClient& live = ensure_client(state, host);
        // A helper that stopped or gave up has its failures forgotten before a connection is
        // opened on it; a healthy one is left alone.
        if (live.fatal_error() || !live.running()) live.forget_failures();
        workspace.connection = live.open_connection(*url);
    }
    ++state.revision;
}

void apply_request(DbState& state, const DbRequest& request, const DbHost& host) {
    if (const auto* page = std::get_if<PageRequest>(&request)) {
        switch (page->kind) {
            case PageRequest::Kind::Open: open_database_page(state, host); break;
            case PageRequest::Kind::Close: close_database_page(state); break;
            case PageRequest::Kind::Retry: retry_database_page(state, host); break;
        }
        return;
    }
    if (const auto* hand = std::get_if<HandOffRequest>(&request)) {
        if (host.hand_off) host.hand_off(hand->text);
        return;
    }
    if (const auto* run = std::get_if<SqlRunRequest>(&request)) {
        record_run(state, run->entry, host);
        ++state.revision;
        return;
    }
    // std::get throws on any other alternative, so a new request type needs its own branch above.
    const auto& editor = std::get<EditorRequest>(request);
    switch (editor.kind) {
        case EditorRequest::Kind::Install: start_install(state, host); break;
        case EditorRequest::Kind::Cancel:
            // This only raises the flag. The job stays Downloading until the worker's final
            // report, so a second install cannot start beside one still winding down.
            if (state.job == EditorJob::Downloading && state.install_cancel) state.install_cancel->store(true);
            break;
        case EditorRequest::Kind::Remove: start_removal(state, host); break;
    }
}

}  // namespace db
