#include "space/db/dbstate.h"

#include <utility>

namespace db {
namespace {

bool is_final(const EditorJobOutcome& outcome) { return !std::holds_alternative<EditorProgress>(outcome); }

void start_install(DbState& state, const DbHost& host) {
    if (state.job != EditorJob::Idle || !host.try_start_thread || !host.send) return;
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
    state.job = EditorJob::Downloading;
    state.install_cancel = std::move(cancel);
    state.editor.state = EditorState::Installing;
    state.editor.error.clear();
}

void start_removal(DbState& state, const DbHost& host) {
    if (state.job != EditorJob::Idle || !host.try_start_thread || !host.send) return;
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

void apply_request(DbState& state, const DbRequest& request, const DbHost& host) {
    const auto& editor = std::get<EditorRequest>(request);
    switch (editor.kind) {
        case EditorRequest::Kind::Install: start_install(state, host); break;
        case EditorRequest::Kind::Cancel:
            if (state.job == EditorJob::Downloading && state.install_cancel) state.install_cancel->store(true);
            break;
        case EditorRequest::Kind::Remove: start_removal(state, host); break;
    }
}

}  // namespace db
