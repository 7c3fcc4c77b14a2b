/*
 * Fills the tables of callbacks through which the task page and its work reach the App; work_host
 * is nested in page_host, and page_host in task_page_host. Most callbacks hold a reference to the
 * App and run later, so the App has to outlive the hosts. Slow reads and the file dialog run on
 * job threads that capture only copies and a wake handle, and their results come back as events
 * through wake_app. Feature builds tie together the board in code_map, the build records in
 * tasks.page.builds and the panes, joined by feature id and pane id.
 */
#include "app/hosts/tasks.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "app/spawn.h"
#include "app/app.h"
#include "app/projectenv.h"
#include "app/hosts/wizard.h"
#include "app/canvaslayout.h"
#include "app/layout.h"
#include "app/hosts/services.h"
#include "app/hosts/spaces.h"
#include "app/hosts/scan.h"
#include "app/pagecards.h"
#include "app/panes/input.h"
#include "app/panes/pane.h"
#include "app/route.h"
#include "app/panes/shellkind.h"
#include "app/panes/zoom.h"
#include "app/hosts/codemap.h"
#include "app/hosts/git.h"
#include "app/hosts/license.h"
#include "app/hosts/manager.h"
#include "app/project/work.h"
#include "core/config.h"
#include "core/workspace.h"
#include "plat/clipboard.h"
#include "plat/clock.h"
#include "plat/dialogs.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "space/eco/tokens.h"
#include "space/agents/handback.h"
#include "space/agents/projectacts.h"
#include "space/git/actions.h"
#include "space/scan/files.h"
#include "space/agents/crew.h"
#include "term/prompt.h"

namespace app {

namespace {

// The panes of the space on screen (the project's own when no space is).
PaneGroup open_group(const App& app) {
    PaneGroup group;
    if (app.views.open.space_view) group.space = app.views.open.active_space;
    return group;
}

// A coding agent runs in the pane now: its last command line started one,
// and its shell has not come back to the prompt.
bool runs_agent(const Pane& pane) {
    // A pane marked closing can still be in the list, so the flags are tested as well as the
    // prompt in the grid.
    return pane.agent != AgentCode::None && !pane.exited && !pane.closing && !term::at_prompt_line(pane.grid);
}

// Lists the panes that can take a paste now. Any agent other than Codex is named "Claude Code", so
// a further AgentCode value would need a case of its own here.
std::vector<tasks::AgentPane> agent_panes(const App& app) {
    std::vector<tasks::AgentPane> panes;
    const PaneGroup group = open_group(app);
    for (const Pane& pane : app.terminals.panes)
        if (pane.group == group && runs_agent(pane))
            panes.push_back({pane.id, {pane_title(pane), pane.agent == AgentCode::Codex ? "Codex" : "Claude Code"}});
    return panes;
}

// Empty means that the pane is gone or closing. A pane that is still there but whose agent has
// ended gives a state instead, with its second field true.
std::optional<tasks::BuildPaneState> build_pane_state(const App& app, std::uint64_t terminal) {
    const std::optional<std::size_t> index = pane_index(app.terminals.panes, terminal);
    if (!index || app.terminals.panes[*index].closing) return std::nullopt;
    const Pane& pane = app.terminals.panes[*index];
    // The build counts as ended both when the pane's program has exited and when the agent has
    // quit and left the shell waiting at its prompt.
    return tasks::BuildPaneState{pane.working, pane.exited || term::at_prompt_line(pane.grid)};
}

// The pointer reaches into the board's own list, so it must not be kept across a call that adds or
// removes features. It is null when no feature has the id.
tasks::BoardFeature* board_feature(App& app, std::uint32_t id) {
    for (tasks::BoardFeature& feature : app.code_map.board.features)
        if (feature.id == id) return &feature;
    return nullptr;
}

// Each id is turned into an index anew, so the loop holds even if closing one pane moves the
// others. Ids that are gone or already closing are skipped, so a repeated id does no harm.
void close_build_panes(App& app, const std::vector<std::uint64_t>& terminals) {
    for (std::uint64_t terminal : terminals)
        if (std::optional<std::size_t> index = pane_index(app.terminals.panes, terminal); index && !app.terminals.panes[*index].closing)
            close_pane(app, *index);
}

// The revision is raised together with the stage, so that a reader comparing revisions sees the
// board as changed. The save is only scheduled here; the frame is asked for at once.
void set_feature_stage(App& app, tasks::BoardFeature& feature, tasks::FeatureStage stage) {
    feature.stage = stage;
    ++app.code_map.board.revision;
    tasks::schedule_code_map_save(app.tasks.page.feature_map_save, code_map_host(app));
    app.screen.needs_frame = true;
}

// Where a build's card goes on the project's board: beside the focused card
// when the board is on screen, else at the top left of what the board
// shows now, so that the card opens in sight whatever the pan. Its size is
// that of a 90 x 28 terminal with its frame.
tasks::CardRect build_card_place(App& app) {
    // The sums below are divided by the scale, so a scale of zero or less is taken as 1.
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    // Frame parts are rounded to whole pixels before they are added up: at scale 1.25, 42 units
    // make 52.5 and count as 53.
    const auto frame = [s](float units) { return std::round(units * s); };
    // Summed in pixels, then divided by the scale to give board units. At scale 1 with cells of 8
    // by 16 the card is 48 + 720 + 2 = 770 wide and 48 + 448 + 42 + 1 = 539 high.
    const double w = (2 * frame(24) + 90.0 * app.terminals.pane_fonts.base_cell_width + 2) / s;
    const double h = (2 * frame(24) + 28.0 * app.terminals.pane_fonts.base_cell_height + frame(42) + 1) / s;
    const double zoom = zoom_factor(app.terminals.zoom_step);
    // Dividing by the zoom keeps the margin the same on screen: the 72 becomes 36 board units at
    // zoom 2 and 144 at zoom 0.5.
    const double wanted_x = app.terminals.board.pan_x + 72 / zoom, wanted_y = app.terminals.board.pan_y + 24 / zoom;

    std::vector<tasks::CardRect> cards;
    std::optional<tasks::CardRect> anchor;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i) {
        const Pane& pane = app.terminals.panes[i];
        // Panes of a space and panes being closed take up no room on the project's board.
        if (pane.group.space || pane.closing) continue;
        const core::CanvasNode& node = pane_node(app.project, pane.id);
        const tasks::CardRect card{node.x, node.y, node.w, node.h};
        cards.push_back(card);
        // An exited pane's card still counts as taken room above, but it is no anchor. Without an
        // anchor the wanted spot is what place_new_card has to go by.
        if (i == app.terminals.focused && !pane.exited && board_shown(app)) anchor = card;
    }
    return tasks::place_new_card(cards, anchor, w, h, wanted_x, wanted_y);
}

// Starts the installed coding agent on the feature in a terminal of the
// project's own, in the background.
std::optional<std::string> build_feature(App& app, std::uint32_t id) {
    // The answer is the problem to show, and an empty one means success. The build records and the
    // feature's stage are touched only after the terminal has started, so a failure before that
    // leaves the feature as it was.
    if (!app.project.open) return "No workspace is open.";
    tasks::BoardFeature* feature = board_feature(app, id);
    if (!feature) return "That feature is no longer on the map.";
    tasks::FeatureFacts facts{feature->name, feature->desc, {}};
    const tasks::BoardState& map = app.code_map.board;
    // The board names its cards by text keys, a feature's being "f:" and its id, so feature 7 is
    // "f:7". A link whose card is not found is left out of the facts.
    const std::string key = "f:" + std::to_string(id);
    for (const tasks::CardLink& link : tasks::card_links(map, key))
        if (const tasks::BoardCard* card = tasks::find_card(map, link.id)) facts.linked.push_back(card->title);
    // The shell kind is cast from one enumeration to another, so the two must keep the same values
    // in the same order. An error from the plan ends the build before any pane exists.
    auto start = tasks::plan_feature_build(facts, app.tasks.work.tools,
                                           static_cast<agents::PaneShell>(shell_kind(app.settings.derived.shell)),
                                           plat::refreshed_path());
    if (!start) return start.error();
    PaneSpec launch;
    launch.title = start->title;
    launch.folder = app.project.open->folder;
    launch.startup_command = start->command;
    // The place is worked out before the spawn, so that the new pane is not itself among the cards
    // to keep clear of.
    const tasks::CardRect place = build_card_place(app);
    const std::size_t before = app.terminals.panes.size();
    if (auto failed = spawn_terminal_pane(app, std::move(launch), PaneGroup{}, true)) return *failed;
    // The spawn may report no problem and still add no pane. Without this test, back() would give
    // some other pane, which would then be moved and recorded as the build.
    if (app.terminals.panes.size() == before) return "The terminal could not be opened.";
    Pane& pane = app.terminals.panes.back();
    core::CanvasNode& node = pane_node(app.project, pane.id);
    // The node belongs to the project and is found by pane id; writing to it moves the new card to
    // the place picked above.
    node.x = static_cast<float>(place.x);
    node.y = static_cast<float>(place.y);
    node.w = static_cast<float>(place.w);
    node.h = static_cast<float>(place.h);
    // The plan already knows which agent was started. The field has to be set for runs_agent, and
    // so the list of agent panes, to count this pane.
    pane.agent = start->kind;
    // record_build ties the feature to the new pane and answers with the panes to close. Closing
    // them may move the pane list, so the pane reference is not used after this line; the feature
    // lives in another list and stays valid.
    close_build_panes(app, tasks::record_build(app.tasks.page.builds, id, pane.id, std::chrono::steady_clock::now()));
    set_feature_stage(app, *feature, tasks::FeatureStage::Building);
    log_to_space(app, "Feature " + feature->name + ": " +
                          (start->kind == agents::AgentKind::Codex ? "Codex" : "Claude Code") + " started building");
    return std::nullopt;
}

// Sends more text to the pane where the feature is being built, and puts the feature back to
// Building once it has been sent. It needs both the feature and a build record; lacking either, it
// answers with the same message.
std::optional<std::string> revise_feature(App& app, std::uint32_t id, std::string_view text) {
    tasks::BoardFeature* feature = board_feature(app, id);
    const tasks::BuildRecord* record = tasks::build_of(app.tasks.page.builds, id);
    if (!feature || !record) return "Its build has ended: build it again.";
    // When the pane is gone or closing the target stays as made here, and send_to_build is still
    // called to judge it.
    tasks::BuildPane target;
    if (std::optional<std::size_t> index = pane_index(app.terminals.panes, record->pane); index && !app.terminals.panes[*index].closing) {
        const std::size_t at = *index;
        target.grid = &app.terminals.panes[at].grid;
        target.exited = app.terminals.panes[at].exited;
        // The lambda holds a position in the pane list, which is right only while the list is
        // unchanged, so the target is used within this call and not kept.
        target.write = [&app, at](std::string_view bytes) { send_to_pane(app.terminals.panes, at, bytes); };
    }
    auto sent = tasks::send_to_build(app.tasks.page.builds, id, target, text, std::chrono::steady_clock::now());
    if (!sent) return sent.error();
    // There are three outcomes: an error brings its own text, false means that the build has
    // ended, and only true goes on to change the stage.
    if (!*sent) return "Its build has ended: build it again.";
    set_feature_stage(app, *feature, tasks::FeatureStage::Building);
    return std::nullopt;
}

// Takes the feature as finished: its build is forgotten, the panes that forget_build names are
// closed and the stage becomes Done. Unlike revise_feature, it does not ask for a build record
// first.
std::optional<std::string> approve_feature(App& app, std::uint32_t id) {
    tasks::BoardFeature* feature = board_feature(app, id);
    if (!feature) return "That feature is no longer on the map.";
    close_build_panes(app, tasks::forget_build(app.tasks.page.builds, id));
    set_feature_stage(app, *feature, tasks::FeatureStage::Done);
    return std::nullopt;
}

// What is captured by value, such as the window handle and the editor, is fixed when the host is
// made; what goes through the App is looked up at each call.
tasks::PageHost page_host(App& app) {
    tasks::PageHost host;
    host.work = work_host(app, app.project);
    // The callback is set only if eco is on when the host is made, so a caller has to expect it
    // unset, and a later switch shows only in a host made after it.
    if (app.eco.on)
        host.context_use = [&app](std::string_view id) -> std::optional<tasks::ContextUse> {
            const auto found = app.eco.sessions.find(std::string(id));
            // A session without a record gives no answer, which differs from a record whose counts
            // are zero.
            if (found == app.eco.sessions.end()) return std::nullopt;
            const eco::SessionRecord& s = found->second;
            tasks::ContextUse use;
            use.used = float(s.context_tokens);
            use.limit = float(s.context_window);
            use.startup = float(s.startup_tokens);
            use.tool_output = float(s.tool_output_share);
            use.file_reads = float(s.file_read_share);
            use.conversation = float(s.conversation_share);
            use.spent = eco::format_tokens(s.total_tokens) + " tokens over " + std::to_string(s.turns) + " calls, " +
                        eco::format_tokens(s.cached_tokens) + " from the cache";
            return use;
        };
    host.card_opened = [&app](tasks::ModalCard card) {
        // Only the Stack card has work to do when it opens; the other cards pass through without
        // effect.
        if (card == tasks::kStackCard) scan::stack_card_opened(app.stack, scan_host(app));
    };
    host.empty_folder_choice = [&app](bool set_up) {
        if (app.project.open) git::empty_folder_choice(app.git, app.project.open->folder, set_up, wizard_host(app));
    };
    // The handle is copied out so that these callbacks, and the dialog's thread below, can use it
    // without going through the App.
    const plat::WindowHandle window = app.window.handle;
    host.clipboard_files = [window] { return plat::clipboard_files(window); };
    host.clipboard_picture = [window] { return plat::clipboard_picture(window); };
    host.picker_closed = [&app] { app.project.picker_open = false; };
    host.pick_files = [&app, window] {
        // The flag is shared with the start page's browse, so one dialog is open at a time. It is
        // set before the thread starts and cleared in picker_closed, which has to be called once
        // the answer is in.
        if (!app.tasks.work.project || app.project.picker_open) return;
        app.project.picker_open = true;
        const WakeHandle wake = app.wake;
        // Copied so that the answer names the project it was asked for, even if another one is
        // open by the time the dialog closes.
        const std::string project = *app.tasks.work.project;
        agents::start_job_thread([wake, window, project] {
            tasks::FilesPicked picked{project, {}, std::nullopt};
            auto chosen = plat::run_files_dialog(window, plat::OpenFile{"All files", "*.*"}, "Attach files", project);
            if (!chosen)
                picked.problem = chosen.error();
            else
                picked.paths = std::move(*chosen);
            // One event is posted whether the dialog gave paths or a problem; without it nobody
            // would learn that the dialog has closed.
            wake_app(wake, std::move(picked));
        });
    };
    // Copied into open_path below, so a changed editor setting takes effect with the next host
    // made.
    const std::optional<std::string> editor = app.settings.derived.editor;
    host.open_address = [](std::string_view address) -> std::optional<std::string> {
        auto opened = plat::open_link(core::LinkUrl{std::string(address)}, std::nullopt);
        if (!opened) return opened.error();
        return std::nullopt;
    };
    host.open_path = [editor](std::string_view file) -> std::optional<agents::JobNotice> {
        auto opened = plat::open_link(core::LinkFile{std::string(file), std::nullopt}, editor);
        if (!opened) return agents::JobNotice{agents::NoticeKind::Error, "The file did not open", std::string(file) + ": " + opened.error()};
        // A refusal comes back as a successful result and not as an error, so it needs its own
        // test; without it the user would get no word that nothing had opened.
        if (*opened == plat::OpenOutcome::Refused)
            return agents::JobNotice{agents::NoticeKind::Warning, "The file did not open",
                                     "The editor setting holds a character it may not, so nothing was started."};
        return std::nullopt;
    };
    host.columns_changed = [&app](const tasks::ColumnOrder& order) {
        // The setting is changed before the file is written, so the new order holds for this run
        // even when the save fails; the failure is only printed.
        for (std::size_t i = 0; i < order.size(); ++i) app.settings.derived.columns[i] = std::uint8_t(order[i]);
        const std::string dir = plat::settings_dir();
        if (auto saved = core::set_config_keys(dir, {{"columns", "\"" + tasks::column_order_text(order) + "\""}});
            !saved)
            std::fprintf(stderr, "tessaloo: cannot save %s: %s\n", core::config_path(dir).c_str(), saved.error().c_str());
        app.terminals.layout_changed = true;
    };
    host.full_page_changed = [&app](bool) {
        app.terminals.layout_changed = true;
        app.screen.needs_frame = true;
    };
    host.agent_panes = [&app] { return agent_panes(app); };
    // One bracketed paste and no line end: the agent shows it in its
    // prompt and waits for the user's Enter.
    host.paste_to_agent = [&app](std::uint64_t terminal, std::string_view text) {
        const std::optional<std::size_t> index = pane_index(app.terminals.panes, terminal);
        // The pane was picked from an earlier list, and its agent may have quit since. Without
        // this second test the text could land at a shell prompt. False tells the caller that
        // nothing was pasted.
        if (!index || !runs_agent(app.terminals.panes[*index])) return false;
        send_to_pane(app.terminals.panes, *index, paste_bytes(text, true));
        return true;
    };
    host.code_map = [&app]() -> const tasks::BoardState* {
        // The board is a member of the App and is there without a project too, so null is what
        // says that none is open.
        if (!app.project.open) return nullptr;
        return &app.code_map.board;
    };
    host.build_feature = [&app](std::uint32_t feature) { return build_feature(app, feature); };
    host.revise_feature = [&app](std::uint32_t feature, std::string_view text) {
        return revise_feature(app, feature, text);
    };
    host.approve_feature = [&app](std::uint32_t feature) { return approve_feature(app, feature); };
    host.build_pane = [&app](std::uint64_t terminal) { return build_pane_state(app, terminal); };
    host.scan_codebase = [&app] { tasks::start_code_map_scan(app.code_map, code_map_host(app)); };
    host.code_map_changed = [&app] { tasks::schedule_code_map_save(app.tasks.page.feature_map_save, code_map_host(app)); };
    host.add_feature = [&app](std::string_view name,
                              std::string_view desc) -> std::expected<std::uint32_t, std::string> {
        // An error from here or from the board leaves the log unwritten and no save scheduled.
        if (!app.project.open) return std::unexpected("No workspace is open.");
        auto added = tasks::add_feature(app.code_map.board, name, desc);
        if (!added) return added;
        // The name is read back from the board, so the log shows it as the board keeps it. This
        // relies on add_feature putting the new feature last in the list.
        const std::string line = "Feature " + app.code_map.board.features.back().name + ": added";
        log_to_space(app, line);
        add_work_log(app.project.work_log, line);
        tasks::schedule_code_map_save(app.tasks.page.feature_map_save, code_map_host(app));
        app.screen.needs_frame = true;
        return added;
    };
    host.delete_feature = [&app](std::uint32_t feature) {
        // An id that is not on the board changes nothing, so there is nothing to save.
        if (!tasks::remove_feature(app.code_map.board, feature)) return;
        tasks::schedule_code_map_save(app.tasks.page.feature_map_save, code_map_host(app));
        // Passing the latest possible time as the present makes the save just scheduled count as
        // due, so a deletion is written at once and not after the usual wait.
        tasks::save_code_map_if_due(app.code_map, app.tasks.page.feature_map_save, std::chrono::steady_clock::time_point::max(), code_map_host(app));
    };
    return host;
}

// Signs in to GitHub in a terminal titled "GitHub setup", shown over the
// task page; on Windows the same terminal installs the GitHub CLI first.
// Without a way to run it, says how to get it.
void set_up_github(App& app) {
    auto setup = git::write_gh_setup_script();
    if (!setup) {
        app.project.toasts.push_back({setup.error().title, setup.error().text, 4});
        app.project.needs_redraw = true;
        return;
    }
    if (auto failed = open_command_terminal(app, "GitHub setup", setup->program, setup->args)) {
        app.project.toasts.push_back({"A terminal did not start", *failed, 4});
        app.project.needs_redraw = true;
    }
}

}  // namespace

std::optional<std::string> open_command_terminal(App& app, std::string title, const std::string& program,
                                                 const std::vector<std::string>& args) {
    // A word of other characters is quoted for the pane's shell, so that
    // none is read as shell text; plain words stay bare, as a shell runs
    // a program only by a bare first word.
    auto word = [&app](const std::string& text) {
        // An empty word is not plain, since left bare it would vanish from the line. So --web
        // stays as it is, while "two words" and an empty argument are quoted.
        const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                                   "0123456789_./:=+-") == std::string::npos;
        return plain ? text : shell_quote(app.settings.derived.shell, text);
    };
    std::string line = word(program);
    for (const std::string& arg : args) line += " " + word(arg);
    PaneSpec launch;
    launch.title = std::move(title);
    launch.startup_command = std::move(line);
    if (app.project.open) launch.folder = app.project.open->folder;
    if (auto failed = spawn_terminal_pane(app, std::move(launch), PaneGroup{}, false)) return failed;
    // The spawned pane is taken to be the last in the list, so this runs only after the spawn has
    // reported no problem and before anything else can add a pane.
    views::focus_pane(app.views.open, app.terminals.panes.size() - 1, spaces_host(app));
    app.tasks.page.page.full_page = true;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    return std::nullopt;
}

// Adds to page_host what the page as a whole needs: background reads, the feeds of its cards and
// their revision numbers.
tasks::TaskPageHost task_page_host(App& app) {
    tasks::TaskPageHost host;
    host.page = page_host(app);
    const WakeHandle wake = app.wake;
    // The job gets its own copy of the project and posts it back with the list, so a late answer
    // can be told from one for the project now open.
    host.list_files = [wake](std::string project) {
        agents::start_job_thread([wake, project] { wake_app(wake, tasks::ProjectFilesListed{project, scan::project_files(project)}); });
    };
    host.read_vault = [wake](std::string project) {
        agents::start_job_thread([wake, project] { wake_app(wake, tasks::read_vault(project)); });
    };
    // A finished issues read comes back as an App event naming the project
    // it was read for.
    host.post_issues = [wake, project = app.tasks.work.project.value_or(std::string())](tasks::IssuesState state) {
        // The project is the one that was open when this host was made, or an empty string if
        // there was none, and not the one open when the read ends.
        wake_app(wake, tasks::IssuesDone{project, std::move(state)});
    };
    host.set_up_github = [&app] { set_up_github(app); };
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.redraw = [&app] {
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    };
    host.resources_card = [&app](quorl::Ctx& c, const tasks::CardSetup& setup, tasks::PageActions& actions) {
        draw_resources_card(app, c, setup, actions);
    };
    host.page_windows = [&app](quorl::Ctx& c, tasks::PageActions& actions) { draw_page_windows(app, c, actions); };
    host.code_map = [&app]() -> tasks::CodeMapAccess {
        if (!app.project.open) return {};
        return {&app.code_map.board, app.code_map.running};
    };
    host.apps_card = [&app] { return app_manager_card(app); };
    host.license_tab = [&app] { return license_tab_feed(app); };
    host.apps_revision = [&app] { return app_manager_revision(app); };
    host.database_page = [&app] { return database_page_card(app); };
    host.redis_page = [&app] { return redis_page_card(app); };
    host.redis_revision = [&app] { return redis_page_revision(app); };
    host.bench_page = [&app] { return bench_page_cards(app); };
    host.bench_revision = [&app] { return bench_page_revision(app); };
    // What the page changes itself within its frames counts too.
    host.database_revision = [&app] {
        // Mixes the stored revision with the page's own fields into one number. Only whether two
        // calls give the same number matters: it does not grow steadily, and it may wrap, which
        // unsigned arithmetic allows.
        std::uint64_t r = app.db.revision;
        if (!app.db.workspace) return r;
        const db::DbPage& page = app.db.workspace->page;
        // Doubling the row count leaves the lowest bit for whether the count is known: 10 rows
        // give 21 when it is and 20 when it is not.
        r = r * 31 + page.row_count * 2 + (page.count_known ? 1 : 0);
        r = r * 31 + static_cast<std::uint8_t>(page.tab);
        r = r * 31 + page.ticks.size() + (page.cell_edit ? 1 : 0) + (page.insert_fields ? 2 : 0);
        // The state is shifted up by one, so that a job whose state has the value 0 still differs
        // from no job.
        r = r * 31 + (page.job ? 1 + static_cast<std::uint8_t>(page.job->state) : 0);
        // The standard promises the same hash for a name only within one run of the program, so
        // the number must not be stored.
        r = r * 31 + (page.table ? std::hash<std::string>{}(page.table->name) : 0);
        return r;
    };
    host.git = [&app]() -> tasks::GitFeed {
        if (!app.project.open) return {};
        const git::GitState& git = app.git;
        const std::uint64_t now = core::unix_now();
        // The pointers reach into app.git, so the feed must not be kept once the Git state
        // changes; null stands for a part that is not there. The offset is worked out for the
        // present moment, so it follows a change to or from summer time.
        return {git.status ? &*git.status : nullptr, git.busy, git.error ? &*git.error : nullptr,
                git.history ? &*git.history : nullptr, git.commits, plat::local_utc_offset(now)};
    };
    return host;
}

// Notices go to the project passed in, while the log goes to the App's own project; page_host
// passes that same one. Both references have to outlive the host.
tasks::WorkHost work_host(App& app, Project& project) {
    tasks::WorkHost host;
    host.notice = [&project](agents::JobNotice notice) {
        // The kind becomes the toast's plain number, so the values of NoticeKind have to match
        // what toasts expect.
        project.toasts.push_back({std::move(notice.title), std::move(notice.text), static_cast<int>(notice.kind)});
        project.needs_redraw = true;
    };
    host.log = [&app](std::string line) {
        // The line is passed on as it is first and moved only into the second log; in the other
        // order the first log could get an emptied string.
        log_to_space(app, line);
        add_work_log(app.project.work_log, std::move(line));
    };
    // This starter tells the caller nothing, while try_start_thread below passes on the answer of
    // try_start_job_thread.
    host.start_thread = [](std::function<void()> body) { agents::start_job_thread(std::move(body)); };
    host.try_start_thread = [](std::function<void()> body) { return agents::try_start_job_thread(std::move(body)); };
    const WakeHandle wake = app.wake;
    // Only the wake handle is captured, so a job thread can post its report without touching the
    // App.
    host.post = [wake](tasks::WorkReport report) { wake_app(wake, tasks::WorkReported{std::move(report)}); };
    host.new_sink = [wake] {
        // Each call makes a new shared sink. The key and generation travel with each event, so
        // that the receiver can tell which run a line belongs to.
        return std::make_shared<agents::AgentEventSink>(
            [wake](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
                wake_app(wake, agents::AgentLineArrived{key, generation, std::move(event)});
            });
    };
    host.now = [] { return core::unix_now(); };
    host.refresh_git = [&app, wake] {
        // The project is looked up at each call, and the read below takes its value without
        // another test, so this check has to come first.
        if (!app.tasks.work.project) return;
        read_project_git_later(wake, *app.tasks.work.project);
        // The Git panel's status and history, read again by its own job.
        git::refresh_git(app.git, git::GitPanelAction::ReadAgain, git_host(app));
    };
    host.read_languages = [&app] { scan::start_language_stats(app.stack, scan_host(app)); };
    host.find_what_runs = [&app] {
        // The search starts only while the list of services is empty, so calling this again does
        // not run it over entries already there.
        if (app.services.work.store.entries.empty())
            services::apply_action(app.services, services::FindWhatRuns{false}, services_host(app));
    };
    host.project_database = [&app] { return project_database(app); };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

}  // namespace app
