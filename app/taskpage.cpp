#include "app/taskpage.h"

#include <cmath>
#include <utility>

#include "app/app.h"
#include "app/managerpanel.h"
#include "app/work.h"
#include "core/config.h"
#include "plat/clipboard.h"
#include "plat/clock.h"
#include "plat/dialogs.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "space/agents/attach.h"
#include "space/scan/files.h"
#include "space/tasks/cardslots.h"
#include "space/tasks/page.h"
#include "space/tasks/rows.h"
#include "space/tasks/taskbox.h"

namespace app {

namespace {

// The vaults card's wanted height with its fewest rows, until that card exists.
constexpr float kSideHeight = (3 + 1) * 28 + 63;

tasks::ColumnOrder page_columns(const ColumnOrder& order) {
    return {tasks::ColumnKind(order[0]), tasks::ColumnKind(order[1]), tasks::ColumnKind(order[2])};
}

// A card whose own view is not built yet: its panel, empty.
void empty_card(quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions&) {
    quorl::Style panel;
    panel.width = quorl::fill();
    panel.height = quorl::fill();
    panel.background = quorl::theme_marker(1);
    panel.border_width = 1;
    panel.corner_radius = 12;
    quorl::open_node(ctx, panel);
    quorl::end_container(ctx);
}

void panel_around(quorl::Ctx& ctx, float padding) {
    quorl::Style panel;
    panel.width = quorl::fill();
    panel.height = quorl::fill();
    panel.background = quorl::theme_marker(1);
    panel.border_width = 1;
    panel.corner_radius = 12;
    panel.padding = padding;
    panel.gap = 8;
    quorl::open_node(ctx, panel);
}

tasks::SheetFacts sheet_facts(const App& app, float width, float height) {
    tasks::SheetFacts facts;
    facts.store = &app.work.store;
    facts.crew = &app.work.crew;
    facts.agent_installed = app.work.tools.any();
    facts.busy = app.work.in_flight.contains(app.task_sheet.task);
    facts.git_busy = !app.work.in_flight.empty();
    facts.has_git = app.work.git.repository;
    facts.now = core::unix_now();
    facts.today = tasks::local_day(facts.now, plat::local_utc_offset(facts.now));
    for (const tasks::TaskRun& run : app.work.runs)
        if (run.task_id == app.task_sheet.task && run.session) {
            facts.conversation = &run.session->conversation;
            facts.agent_busy = run.session->conversation.busy;
        }
    facts.page_width = width;
    facts.page_height = height;
    return facts;
}

// The list the task box offers as @ mentions, made on a job thread.
void list_project_files(App& app) {
    if (!app.work.project) return;
    const std::string project = *app.work.project;
    if (!tasks::file_list_due(app.page.files, project, app.page.box.text, std::int64_t(core::unix_now()))) return;
    app.page.files.listing = true;
    const WakeHandle wake = app.wake;
    agents::start_job_thread([wake, project] { wake_app(wake, ProjectFilesListed{project, scan::project_files(project)}); });
}

// The terminals fill the page: only its bar is drawn over them, and only
// the bar takes the pointer.
void draw_terminals_bar(App& app, quorl::Ctx& ctx, std::vector<core::Rect>& regions) {
    const float s = app.ui_scale > 0 ? app.ui_scale : 1.0f;
    const std::int32_t top = std::int32_t(std::lround(40 * s));
    const core::Rect canvas{0, top, page_width(app), std::max(app.frame_height - top, 0)};
    tasks::ProjectView view;
    view.full_page = true;
    view.layout = tasks::page_layout(canvas, s, true, page_columns(app.derived.columns), kSideHeight, true);
    std::vector<tasks::CardRegion> cards;
    tasks::project_page(ctx, view, app.page.state, s, app.page_actions, cards);
    for (const tasks::CardRegion& card : cards) regions.push_back({card.rect.x, card.rect.y, card.rect.w, card.rect.h});
}

void draw_page(App& app, quorl::Ctx& ctx, std::vector<core::Rect>& regions) {
    const float s = app.ui_scale > 0 ? app.ui_scale : 1.0f;
    const std::int32_t top = std::int32_t(std::lround(40 * s));
    const core::Rect canvas{0, top, page_width(app), std::max(app.frame_height - top, 0)};
    regions.push_back({canvas.x, canvas.y, canvas.w, canvas.h});

    tasks::ProjectView view;
    view.full_page = false;
    view.layout = tasks::page_layout(canvas, s, false, page_columns(app.derived.columns), kSideHeight, true);
    for (tasks::CardContent* card : {&view.cards.apps, &view.cards.code, &view.cards.control, &view.cards.side})
        *card = empty_card;
    const float width = float(page_width(app)) / s, height = float(app.frame_height) / s;

    view.cards.station = [&app, width, height](quorl::Ctx& c, const tasks::CardSetup&, tasks::PageActions& actions) {
        panel_around(c, 4);
        tasks::BacklogInputs in;
        in.store = &app.work.store;
        in.crew = &app.work.crew;
        in.facts = sheet_facts(app, width, height);
        in.busy_tasks = &app.work.in_flight;
        in.now = core::unix_now();
        in.offset_seconds = plat::local_utc_offset(in.now);
        tasks::backlog_list(c, in, app.task_sheet, actions);
        quorl::end_container(c);
    };
    view.cards.prompt = [&app](quorl::Ctx& c, const tasks::CardSetup& setup, tasks::PageActions& actions) {
        panel_around(c, 10);
        tasks::TaskBoxInputs in;
        in.agent_installed = app.work.tools.any();
        in.crew = &app.work.crew;
        in.auto_on = app.work.store.auto_run;
        in.files = app.page.files.paths;
        in.width = setup.width - 20;
        tasks::task_box(c, in, app.page.box, actions);
        quorl::end_container(c);
    };
    view.cards.sheets = [&app, width, height](quorl::Ctx& c, tasks::PageActions& actions) {
        tasks::open_task_sheet(c, app.task_sheet, app.work.store, sheet_facts(app, width, height), actions);
        if (std::optional<std::size_t> job = std::exchange(app.task_sheet.open_job, std::nullopt))
            app.page.state.contract = tasks::ContractRef{app.task_sheet.task, *job};
    };
    view.cards.contract = [&app, width, height](quorl::Ctx& c, const tasks::CardSetup&, tasks::PageActions& actions) {
        tasks::contract_page_host(c, app.page.state, app.page.contract_editor, app.work.store, app.work.crew, width,
                                  height, actions);
    };
    tasks::CardInputs card_inputs;
    card_inputs.now = std::int64_t(core::unix_now());
    card_inputs.utc_offset = plat::local_utc_offset(core::unix_now());
    card_inputs.open_task = [&app](std::uint32_t task) { tasks::open_sheet(app.task_sheet, task); };
    card_inputs.files = app.page.files.paths;
    list_project_files(app);
    tasks::fill_page_cards(view.cards, app.work, app.page, app.cards, card_inputs);
    view.answer_source = !app.work.last_answer.empty();

    quorl::Style backdrop;
    // The Manager chat, when open, keeps its column at the right.
    backdrop.width = manager_chat_rect(app) ? quorl::fixed(float(page_width(app)) / s) : quorl::fill();
    backdrop.height = quorl::fill();
    backdrop.background = quorl::theme_marker(3);
    backdrop.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, backdrop);
    std::vector<tasks::CardRegion> cards;
    tasks::project_page(ctx, view, app.page.state, s, app.page_actions, cards);
    quorl::end_container(ctx);
}

}  // namespace

bool task_page_shown(const App& app) {
    return app.project.open.has_value() && app.work.project.has_value() && !app.views.space_view &&
           !app.page.full_page;
}

bool terminals_page_shown(const App& app) {
    return app.project.open.has_value() && app.work.project.has_value() && !app.views.space_view &&
           app.page.full_page;
}

void toggle_task_page(App& app) {
    if (!app.project.open) return;
    app.page.full_page = !app.page.full_page;
    if (!app.page.full_page) app.page.box.focus_request = true;
    app.overlay.dirty = true;
    app.layout_changed = true;
    app.needs_frame = true;
}

bool task_page_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    if (!app.modifiers.control || !app.modifiers.shift || app.modifiers.alt) return false;
    const auto* text = std::get_if<std::string>(&key);
    if (!text || (*text != "k" && *text != "K")) return false;
    if (!app.project.open) return false;
    toggle_task_page(app);
    return true;
}

std::optional<views::PageDraw> task_page_draw(App& app) {
    if (terminals_page_shown(app)) {
        views::PageDraw bar;
        bar.draw = [&app](quorl::Ctx& ctx, std::vector<core::Rect>& regions) {
            draw_terminals_bar(app, ctx, regions);
        };
        bar.takes_keys = false;  // the keys are the terminals'
        bar.revision = 1;
        return bar;
    }
    if (!task_page_shown(app)) return std::nullopt;
    views::PageDraw page;
    page.draw = [&app](quorl::Ctx& ctx, std::vector<core::Rect>& regions) { draw_page(app, ctx, regions); };
    page.revision = app.work.store.revision * 1000003u + app.work.crew.changes;
    return page;
}

tasks::PageHost page_host(App& app) {
    tasks::PageHost host;
    host.work = work_host(app, app.project);
    const plat::WindowHandle window = app.main_window;
    host.clipboard_files = [window] { return plat::clipboard_files(window); };
    host.clipboard_picture = [window] { return plat::clipboard_picture(window); };
    host.pick_files = [&app, window] {
        if (!app.work.project || app.project.picker_open) return;
        app.project.picker_open = true;
        const WakeHandle wake = app.wake;
        const std::string project = *app.work.project;
        agents::start_job_thread([wake, window, project] {
            FilesPicked picked{project, {}, std::nullopt};
            auto chosen = plat::run_files_dialog(window, plat::OpenFile{"All files", "*.*"}, "Attach files", project);
            if (!chosen)
                picked.problem = chosen.error();
            else
                picked.paths = std::move(*chosen);
            wake_app(wake, std::move(picked));
        });
    };
    const std::optional<std::string> editor = app.derived.editor;
    host.open_address = [](std::string_view address) -> std::optional<std::string> {
        auto opened = plat::open_link(core::LinkUrl{std::string(address)}, std::nullopt);
        if (!opened) return opened.error();
        return std::nullopt;
    };
    host.open_path = [editor](std::string_view file) -> std::optional<agents::JobNotice> {
        auto opened = plat::open_link(core::LinkFile{std::string(file), std::nullopt}, editor);
        if (!opened) return agents::JobNotice{agents::NoticeKind::Error, "The file did not open", std::string(file) + ": " + opened.error()};
        if (*opened == plat::OpenOutcome::Refused)
            return agents::JobNotice{agents::NoticeKind::Warning, "The file did not open",
                                     "The editor setting holds a character it may not, so nothing was started."};
        return std::nullopt;
    };
    host.columns_changed = [&app](const tasks::ColumnOrder& order) {
        for (std::size_t i = 0; i < order.size(); ++i) app.derived.columns[i] = std::uint8_t(order[i]);
        const std::string dir = plat::settings_dir();
        if (auto saved = core::set_config_keys(dir, {{"columns", "\"" + tasks::column_order_text(order) + "\""}});
            !saved)
            std::fprintf(stderr, "tessaloo: cannot save %s: %s\n", core::config_path(dir).c_str(), saved.error().c_str());
        app.layout_changed = true;
    };
    host.full_page_changed = [&app](bool) {
        app.layout_changed = true;
        app.needs_frame = true;
    };
    return host;
}

namespace {

// A finished issues read comes back as an App event naming the project it
// was read for.
std::function<void(tasks::IssuesState)> issues_poster(const App& app) {
    return [wake = app.wake, project = app.work.project.value_or(std::string())](tasks::IssuesState state) {
        wake_app(wake, IssuesDone{project, std::move(state)});
    };
}

}  // namespace

void apply_page_actions(App& app) {
    if (app.page_actions.empty() && app.cards.pending.empty()) return;
    tasks::PageActions actions = std::exchange(app.page_actions, {});
    const tasks::PageHost host = page_host(app);
    for (tasks::PageAction& action : actions) tasks::page_action_handler(app.work, app.page, host, std::move(action));
    tasks::CardHost card_host;
    card_host.open_task = [&app](std::uint32_t task) { tasks::open_sheet(app.task_sheet, task); };
    card_host.post_issues = issues_poster(app);
    tasks::run_card_actions(app.work, app.page, app.cards, host, card_host);
    app.overlay.dirty = true;
    app.needs_frame = true;
}

bool apply_page_event(App& app, AppEvent& event) {
    if (auto* listed = std::get_if<ProjectFilesListed>(&event)) {
        tasks::files_listed(app.page.files, app.work.project.value_or(""), std::move(listed->project),
                            std::move(listed->paths), std::int64_t(core::unix_now()));
        app.overlay.dirty = true;
        app.needs_frame = true;
        return true;
    }
    auto* picked = std::get_if<FilesPicked>(&event);
    if (!picked) return false;
    app.project.picker_open = false;
    if (!app.work.project || *app.work.project != picked->project) return true;
    if (picked->problem) app.project.toasts.push_back({"The file dialog did not open", *picked->problem, 4});
    tasks::files_picked(app.page, picked->paths);
    app.overlay.dirty = true;
    app.needs_frame = true;
    return true;
}

}  // namespace app
