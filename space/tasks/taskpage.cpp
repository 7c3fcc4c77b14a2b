/*
 * Decides what the project's page shows and ties it to the work behind it. task_page_draw gives
 * either the bar over the terminals or the whole page, as a drawing closure with a revision number
 * built from what the page depends on. The drawing picks one full-page view or the ordinary cards
 * and collects the user's actions in `state.actions`; apply_page_action and apply_card_actions
 * carry actions out. Reads of the file list and the vault are started while drawing, and their
 * results come back through apply_page_event. The closures refer to the TaskPageState and Work
 * given to them, so both must outlive a returned drawing.
 */
#include "space/tasks/taskpage.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "core/workspace.h"
#include "plat/clock.h"
#include "space/scan/languages.h"
#include "space/tasks/cardslots.h"
#include "space/tasks/contract.h"
#include "space/tasks/mapcorner.h"
#include "space/tasks/mappanel.h"
#include "space/tasks/page.h"
#include "space/tasks/review.h"
#include "space/tasks/rows.h"
#include "space/tasks/taskbox.h"

namespace tasks {

namespace {

// The vaults card's wanted height with its fewest rows, for the terminals' bar.
constexpr float kSideHeight = (3 + 1) * 28 + 63;

// Sizes are divided by the scale, so zero or a negative one counts as 1.
float page_scale(const PageWindow& window) { return window.scale > 0 ? window.scale : 1.0f; }

// Leaves the panel open: the caller closes it with quorl::end_container once its content is drawn.
void panel_around(quorl::Ctx& ctx, float padding) { open_card_panel(ctx, padding, 8); }

// Gathers what the open sheet needs about its task. The result holds pointers into `work`, so it
// is made anew for each drawing and not kept.
SheetFacts sheet_facts(const TaskPageState& state, const Work& work, float width, float height) {
    SheetFacts facts;
    facts.store = &work.store;
    facts.crew = &work.crew;
    facts.agent_installed = work.tools.any();
    facts.busy = work.in_flight.contains(state.sheet.task);
    // `busy` concerns the sheet's own task, while `git_busy` is set by a task in flight anywhere.
    facts.git_busy = !work.in_flight.empty();
    facts.has_git = work.git.repository;
    facts.now = core::unix_now();
    facts.today = local_day(facts.now, plat::local_utc_offset(facts.now));
    // There is no break: when several runs with a session belong to the task, the last one in the
    // list gives the conversation.
    for (const TaskRun& run : work.runs)
        if (run.task_id == state.sheet.task && run.session) {
            facts.conversation = &run.session->conversation;
            facts.agent_busy = run.session->conversation.busy;
        }
    facts.review = review_changes_of(work, state.sheet.task);
    if (auto asked = work.needs_identity.find(state.sheet.task); asked != work.needs_identity.end())
        facts.identity_asked = &asked->second;
    facts.page_width = width;
    facts.page_height = height;
    return facts;
}

// The list the task box offers as @ mentions, made off the UI thread.
void list_project_files(TaskPageState& state, const Work& work, const std::function<void(std::string)>& list_files) {
    if (!work.project) return;
    const std::string project = *work.project;
    if (!file_list_due(state.page.files, project, state.page.box.text, std::int64_t(core::unix_now()))) return;
    // Marked before the call, so that a listing which answers at once is not marked as running
    // afterwards.
    state.page.files.listing = true;
    list_files(project);
}

// The terminals fill the page: only its bar is drawn over them, and only
// the bar takes the pointer.
void draw_terminals_bar(TaskPageState& state, const PageWindow& window, PageActions& actions, quorl::Ctx& ctx,
                        std::vector<core::Rect>& regions) {
    const float s = page_scale(window);
    // The page starts 40 logical units down: at scale 1.5 that is 60 pixels, and a window 50
    // pixels high gets a canvas of height 0 instead of a negative one.
    const std::int32_t top = std::int32_t(std::lround(40 * s));
    const core::Rect canvas{0, top, window.width, std::max(window.height - top, 0)};
    ProjectView view;
    view.full_page = true;
    view.layout = page_layout(canvas, s, true, window.columns, kSideHeight, true);
    std::vector<CardRegion> cards;
    project_page(ctx, view, state.page.state, s, actions, cards);
    for (const CardRegion& card : cards) regions.push_back({card.rect.x, card.rect.y, card.rect.w, card.rect.h});
}

// The installed coding agent's name, the one a build would use.
std::optional<std::string> build_agent_name(const Work& work) {
    auto tool = choose_agent_tool(work.tools, agents::AgentKind::None);
    // No tool gives no name. The choice below knows two names, so a kind added later would appear
    // under the second until it gets a case of its own.
    if (!tool) return std::nullopt;
    return std::string(tool->kind == agents::AgentKind::Codex ? "Codex" : "Claude Code");
}

// The code map fills the page under its bar, its corner over it.
void draw_code_map(TaskPageState& state, const Work& work, const CodeMapAccess& access, const PageWindow& window,
                   const core::Rect& canvas, const PageHost& host, quorl::Ctx& ctx) {
    const float s = page_scale(window);
    // `access.map` must not be null; draw_page checks it before coming here.
    BoardState& map = *access.map;
    ProjectView view;
    view.full_page = true;
    view.code_map = true;
    view.map_cards = map.cards.size();
    view.map_category_rows = map.counts.size();
    view.layout = page_layout(canvas, s, true, window.columns, kSideHeight, true);
    const std::int64_t now = std::int64_t(core::unix_now());
    PageState& page_state = state.page.state;
    // `agents` and `build` are locals that the card closures below hold by reference. That works
    // because project_page draws the cards before this function returns; a view kept for longer
    // would need copies.
    std::vector<AgentChoice> agents;
    if (host.agent_panes)
        for (AgentPane& pane : host.agent_panes()) agents.push_back(std::move(pane.choice));
    FeatureBuildFacts build;
    // Building is offered when the host can do all three steps: build, revise and approve.
    build.offered = host.build_feature && host.revise_feature && host.approve_feature;
    build.agent_name = build_agent_name(work);
    build.phase = [&state, &host](std::uint32_t feature) { return build_phase(state.builds, feature, host.build_pane); };
    // Brought up to date first, since `build.runs` hands this same feature map to the panel.
    feed_feature_map(state.feature_map, map);
    build.runs = &state.feature_map;
    // A null form means that features cannot be added: the panel gets the flag and the corner the
    // pointer itself.
    FeatureForm* form = host.add_feature ? &state.page.map.feature_form : nullptr;
    view.cards.map = [&map, &state, &page_state, access, now, &agents, &build, form](
                         quorl::Ctx& c, const CardSetup& setup, PageActions& actions) {
        MapPanelInputs in;
        in.agents = agents;
        in.build = build;
        in.add_features = form != nullptr;
        in.width = setup.width;
        in.height = setup.height;
        // The panel reads the corner's height from the page state, the same field that is handed
        // to code_map_corner below.
        in.header_height = page_state.corner_height;
        in.scanning = access.scanning;
        in.now = now;
        code_map_panel(c, map, in, state.page.map, actions);
    };
    view.cards.map_corner = [&map, &page_state, access, now, form](quorl::Ctx& c, const CardSetup&, PageActions& actions) {
        code_map_corner(c, map, {access.scanning, now, form}, page_state.corner_height, actions);
    };
    quorl::Style backdrop;
    backdrop.width = quorl::fill();
    backdrop.height = quorl::fill();
    backdrop.background = quorl::theme_marker(3);
    backdrop.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, backdrop);
    std::vector<CardRegion> cards;
    project_page(ctx, view, page_state, s, state.actions, cards);
    quorl::end_container(ctx);
}

// The vaults card draws a media file's icon by the scan's reading of its name.
vaults::MediaKind vault_media_kind(std::string_view path) {
    // A name the scan cannot place is drawn as a picture, the same as a real one.
    switch (scan::media_kind(path).value_or(scan::MediaKind::Picture)) {
        case scan::MediaKind::Video: return vaults::MediaKind::Video;
        case scan::MediaKind::Sound: return vaults::MediaKind::Sound;
        case scan::MediaKind::Font: return vaults::MediaKind::Font;
        case scan::MediaKind::Picture: break;
    }
    return vaults::MediaKind::Picture;
}

// Shows the vault that was read last if it belongs to the open project. After a change of project
// the card shows "not read" until the new read is in, and not the earlier project's files.
void draw_vaults(TaskPageState& state, const Work& work, quorl::Ctx& ctx, const CardSetup& setup,
                 const LicenseTabFeed& license) {
    panel_around(ctx, 0);
    static const std::optional<views::VaultList> not_read;
    static const views::MediaList media_not_read;
    const bool current = work.project && state.vault.project == *work.project;
    vaults::VaultCardData data;
    data.vault = current ? &state.vault.vault : &not_read;
    data.media = current ? &state.vault.media : &media_not_read;
    data.media_kind = vault_media_kind;
    // The licence tab is held back together with the vault, so it does not appear beside a list
    // that has not been read.
    if (current) {
        data.license_tab = license.draw;
        data.license_problems = license.problems;
    }
    vaults::vaults_card(ctx, setup.width, state.vault.tab, data, quorl::theme_marker(1));
    quorl::end_container(ctx);
}

// Draws one of four things, the first that applies: the bench, a database view, the code map, or
// the ordinary page of cards. The first three return early, so the work further down, such as
// starting the file list and vault reads, is done for the ordinary page alone.
void draw_page(TaskPageState& state, Work& work, const PageWindow& window,
               const std::function<void(std::string)>& list_files,
               const std::function<void(std::string)>& read_vault, const CodeMapAccess& map, const GitFeed& git,
               const CardContent& apps, const PageHost& host, quorl::Ctx& ctx, std::vector<core::Rect>& regions,
               const CardContent& resources_card = {},
               const std::function<void(quorl::Ctx&, PageActions&)>& page_windows = {},
               const LicenseTabFeed& license = {}, const CardContent& database = {}, const CardContent& redis = {},
               const std::optional<BenchCards>& bench = {}) {
    const float s = page_scale(window);
    const std::int32_t top = std::int32_t(std::lround(40 * s));
    const core::Rect canvas{0, top, window.width, std::max(window.height - top, 0)};
    // The whole canvas takes the pointer, whichever view follows, unlike the terminals' bar, where
    // the cards alone do.
    regions.push_back({canvas.x, canvas.y, canvas.w, canvas.h});
    if (bench) {
        ProjectView view;
        view.full_page = true;
        view.bench_open = true;
        view.bench_panel_open = bench->panel_open;
        view.bench_drop_zone = bench->drop_zone;
        view.cards.api_view = bench->view;
        view.cards.api_panel = bench->panel;
        view.cards.api_drop = bench->drop;
        view.layout = page_layout(canvas, s, true, window.columns, kSideHeight, true);
        std::vector<CardRegion> cards;
        project_page(ctx, view, state.page.state, s, state.actions, cards);
        return;
    }
    // One view at a time: when both are given, `database` is shown and `redis` is left out.
    if (database || redis) {
        ProjectView view;
        view.full_page = true;
        view.database = DatabaseViews{static_cast<bool>(database), !database};
        if (database) view.cards.db_view = database;
        else view.cards.redis_view = redis;
        view.layout = page_layout(canvas, s, true, window.columns, kSideHeight, true);
        std::vector<CardRegion> cards;
        project_page(ctx, view, state.page.state, s, state.actions, cards);
        return;
    }
    // The switch alone is not enough: without a map the ordinary page is drawn.
    if (state.page.code_map && map.map) {
        draw_code_map(state, work, map, window, canvas, host, ctx);
        return;
    }

    ProjectView view;
    view.full_page = false;
    // Logical size for the sheets and the contract page: 1500 pixels at scale 1.5 are 1000 units.
    const float width = float(window.width) / s, height = float(window.height) / s;

    // The cards are closures that run inside project_page at the end of this function. They take
    // `state` and `work` by reference and so see them as they are at that moment.
    view.cards.station = [&state, &work, width, height](quorl::Ctx& c, const CardSetup&, PageActions& actions) {
        panel_around(c, 4);
        BacklogInputs in;
        in.store = &work.store;
        in.crew = &work.crew;
        in.facts = sheet_facts(state, work, width, height);
        in.busy_tasks = &work.in_flight;
        in.now = core::unix_now();
        in.offset_seconds = plat::local_utc_offset(in.now);
        backlog_list(c, in, state.sheet, actions);
        quorl::end_container(c);
    };
    view.cards.prompt = [&state, &work](quorl::Ctx& c, const CardSetup& setup, PageActions& actions) {
        panel_around(c, 10);
        TaskBoxInputs in;
        in.agent_installed = work.tools.any();
        in.crew = &work.crew;
        in.auto_on = work.store.auto_run;
        in.files = state.page.files.paths;
        // The panel's padding of 10 on both sides is taken off, so a card 400 wide leaves 380 for
        // the box.
        in.width = setup.width - 20;
        task_box(c, in, state.page.box, actions);
        quorl::end_container(c);
    };
    // The sheet leaves a request to open a job in `open_job`. Taking it with exchange clears it,
    // so the contract page is opened once and can be closed again.
    view.cards.sheets = [&state, &work, width, height](quorl::Ctx& c, PageActions& actions) {
        open_task_sheet(c, state.sheet, work.store, sheet_facts(state, work, width, height), actions);
        if (std::optional<std::size_t> job = std::exchange(state.sheet.open_job, std::nullopt))
            state.page.state.contract = ContractRef{state.sheet.task, *job};
    };
    view.cards.contract = [&state, &work, width, height](quorl::Ctx& c, const CardSetup&, PageActions& actions) {
        contract_page_host(c, state.page.state, state.page.contract_editor, work.store, work.crew, width, height,
                           actions);
    };
    view.cards.side = [&state, &work, &license](quorl::Ctx& c, const CardSetup& setup, PageActions&) {
        draw_vaults(state, work, c, setup, license);
    };
    view.cards.res = resources_card;
    if (page_windows)
        view.cards.sheets = [earlier = view.cards.sheets, &page_windows](quorl::Ctx& c, PageActions& actions) {
            if (earlier) earlier(c, actions);
            page_windows(c, actions);
        };
    // The order of the test matters: without a reader start_vault_read is not called, so it cannot
    // change the vault state for a read that would not happen.
    if (read_vault && start_vault_read(state.vault, work.project)) read_vault(*work.project);
    CardInputs card_inputs;
    card_inputs.now = std::int64_t(core::unix_now());
    card_inputs.utc_offset = plat::local_utc_offset(core::unix_now());
    card_inputs.open_task = [&state](std::uint32_t task) { open_sheet(state.sheet, task); };
    card_inputs.files = state.page.files.paths;
    card_inputs.context_use = host.context_use;
    // Comes after card_inputs took its view of the file paths, so the call must not replace that
    // list itself; results are meant to arrive later through page_files_listed.
    list_project_files(state, work, list_files);
    fill_page_cards(view.cards, work, state.page, state.cards, card_inputs);
    // Static for the same reason as in draw_vaults: the git card is handed a pointer to it.
    static const std::optional<views::VaultList> vault_not_read;
    const bool vault_current = work.project && state.vault.project == *work.project;
    fill_git_card(view.cards, work, state.git, state.cards, git, vault_current ? &state.vault.vault : &vault_not_read,
                  card_inputs.now);
    // The closure refers to the board itself and copies the scanning flag, so it does not depend
    // on the small access struct.
    if (map.map)
        view.cards.code = [&map = *map.map, scanning = map.scanning](quorl::Ctx& c, const CardSetup&,
                                                                     PageActions& actions) {
            code_card(c, map, {scanning, std::int64_t(core::unix_now())}, actions);
        };
    if (apps) view.cards.apps = apps;
    view.answer_source = !work.last_answer.empty();
    // Must follow the last card assignment: columns_filled looks at which cards are set, and a
    // card added later would be missing from the layout.
    view.layout = page_layout(canvas, s, false, window.columns, vault_card_height(state.vault), !view.cards.res,
                              columns_filled(view.cards));

    quorl::Style backdrop;
    // The Manager chat, when open, keeps its column at the right.
    backdrop.width = window.chat_open ? quorl::fixed(float(window.width) / s) : quorl::fill();
    backdrop.height = quorl::fill();
    backdrop.background = quorl::theme_marker(3);
    backdrop.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, backdrop);
    std::vector<CardRegion> cards;
    project_page(ctx, view, state.page.state, s, state.actions, cards);
    quorl::end_container(ctx);
}

}  // namespace

// Together with terminals_page_shown this splits on `full_page`: with a project open and in view
// exactly one of them holds, otherwise neither.
bool task_page_shown(const TaskPageState& state, const Work& work, bool project_in_view) {
    return project_in_view && work.project.has_value() && !state.page.full_page;
}

bool terminals_page_shown(const TaskPageState& state, const Work& work, bool project_in_view) {
    return project_in_view && work.project.has_value() && state.page.full_page;
}

// Without an open project the switch stays as it is. Coming back to the task page asks for the
// focus, which task_box takes on its next frame. The host's two callbacks are called without a
// check, so both must be set.
void toggle_task_page(TaskPageState& state, bool project_open, const TaskPageHost& host) {
    if (!project_open) return;
    state.page.full_page = !state.page.full_page;
    if (!state.page.full_page) state.page.box.focus_request = true;
    host.page.full_page_changed(state.page.full_page);
    host.redraw();
}

// Takes Ctrl+Shift+K and answers whether the key was used. With no project open it answers false,
// so the key is left for others.
bool task_page_key(TaskPageState& state, const views::KeyEvent& key, bool project_open, const TaskPageHost& host) {
    if (!key.ctrl || !key.shift || key.alt) return false;
    // Null when the key is not a text key. Both cases of the letter are accepted, since Shift is
    // held.
    const auto* text = std::get_if<std::string>(&key.key);
    if (!text || (*text != "k" && *text != "K")) return false;
    if (!project_open) return false;
    toggle_task_page(state, project_open, host);
    return true;
}

// Answers none when the project is out of view or not open. The optional host callbacks are asked
// here, once for each call, and the page's closure keeps their answers until it is built again.
std::optional<views::PageDraw> task_page_draw(TaskPageState& state, Work& work, const PageWindow& window,
                                              const TaskPageHost& host) {
    if (terminals_page_shown(state, work, window.project_in_view)) {
        views::PageDraw bar;
        bar.draw = [&state, window](quorl::Ctx& ctx, std::vector<core::Rect>& regions) {
            draw_terminals_bar(state, window, state.actions, ctx, regions);
        };
        bar.takes_keys = false;  // the keys are the terminals'
        // A fixed number, because nothing that the bar shows is counted into it.
        bar.revision = 1;
        return bar;
    }
    // Returning before the exchange below keeps a pending identity request until the page is
    // shown. A sheet that already stands open on that task is not opened again, so its state is
    // kept.
    if (!task_page_shown(state, work, window.project_in_view)) return std::nullopt;
    // An approval that needs git's name and e-mail address asks in its sheet.
    if (std::optional<std::uint32_t> asked = std::exchange(work.identity_sheet, std::nullopt))
        if (!state.sheet.open || state.sheet.task != *asked) open_sheet(state.sheet, *asked);
    views::PageDraw page;
    const CodeMapAccess map = host.code_map ? host.code_map() : CodeMapAccess{};
    CardContent apps = host.apps_card ? host.apps_card() : CardContent{};
    const GitFeed git = host.git ? host.git() : GitFeed{};
    LicenseTabFeed license = host.license_tab ? host.license_tab() : LicenseTabFeed{};
    const std::uint64_t license_revision = license.revision * 31 + license.problems;
    CardContent database = host.database_page ? host.database_page() : CardContent{};
    // Noted now because `database` is moved into the closure below; testing it after the move
    // would not be reliable. The same goes for the other two flags and for license_revision.
    const bool database_shown = static_cast<bool>(database);
    CardContent redis = host.redis_page ? host.redis_page() : CardContent{};
    const bool redis_shown = static_cast<bool>(redis);
    std::optional<BenchCards> bench = host.bench_page ? host.bench_page() : std::nullopt;
    const bool bench_shown = bench.has_value();
    // The window, the callbacks and the host's cards are captured by value, so the closure does
    // not need `host` to live on; `state` and `work` are references.
    page.draw = [&state, &work, window, list_files = host.list_files, read_vault = host.read_vault, map, git,
                 apps = std::move(apps), page_host = host.page, resources = host.resources_card,
                 windows = host.page_windows, license = std::move(license),
                 database = std::move(database), redis = std::move(redis),
                 bench = std::move(bench)](quorl::Ctx& ctx, std::vector<core::Rect>& regions) {
        draw_page(state, work, window, list_files, read_vault, map, git, apps, page_host, ctx, regions, resources,
                  windows, license, database, redis, bench);
    };
    // The store's revision is spread out so that a change of the crew does not look like one of
    // the store: 2 and 5 give 2000011, and the crew would need 1000003 changes to match one step
    // of the store. Each later term multiplies by 31 first, so the same values in another order
    // give another number. Something new that changes the page needs a term here.
    page.revision = work.store.revision * 1000003u + work.crew.changes;
    // The agents' streams and the review reads change what the page shows too.
    for (const TaskRun& run : work.runs)
        if (run.session) page.revision = page.revision * 31 + run.session->conversation.revision;
    for (const ManagerRun& run : work.managers)
        if (run.session) page.revision = page.revision * 31 + run.session->conversation.revision;
    page.revision = page.revision * 31 + work.reviews_revision;
    page.revision = page.revision * 31 + work.needs_identity.size();
    // The scanning flag is counted apart from the map's revision, so the start or end of a scan
    // shows even when the map itself did not change.
    if (map.map) page.revision = (page.revision * 31 + map.map->revision) * 31 + (map.scanning ? 1 : 0);
    page.revision = page.revision * 31 + (state.page.code_map ? 1 : 0);
    page.revision = page.revision * 31 + license_revision;
    // The added 1, 2 and 3 tell the three views apart and make an open view count even when its
    // own revision is 0 or the host gives none.
    if (database_shown)
        page.revision = page.revision * 31 + 1 + (host.database_revision ? host.database_revision() : 0);
    if (redis_shown) page.revision = page.revision * 31 + 2 + (host.redis_revision ? host.redis_revision() : 0);
    if (bench_shown) page.revision = page.revision * 31 + 3 + (host.bench_revision ? host.bench_revision() : 0);
    if (host.apps_revision) page.revision = page.revision * 31 + host.apps_revision();
    page.revision = page.revision * 31 + static_cast<std::uint8_t>(state.page.state.open_card);
    // Of the unfolded entries the number alone is counted, not which ones they are.
    page.revision = ((page.revision * 31 + git_feed_revision(git)) * 31 + std::uint64_t(state.git.view.tab)) * 31 +
                    state.git.view.unfolded.size();
    // The card composer offers the terminals that run a coding agent.
    if (state.page.code_map && host.page.agent_panes)
        for (const AgentPane& pane : host.page.agent_panes())
            page.revision = (page.revision * 31 + pane.terminal) * 31 + std::hash<std::string>{}(pane.choice.name);
    // A build block follows its agent.
    if (state.page.code_map)
        for (const BuildRecord& record : state.builds)
            page.revision = page.revision * 31 + build_phase(state.builds, record.feature, host.page.build_pane);
    // A changed folder is walked again from the next drawing.
    page.revision = ((page.revision * 31 + state.vault_revision) * 31 + std::uint64_t(state.vault.tab)) * 2 +
                    (state.vault.stale ? 1 : 0);
    return page;
}

void apply_page_action(TaskPageState& state, Work& work, const TaskPageHost& host, PageAction action) {
    page_action_handler(work, state.page, host.page, std::move(action));
}

// Runs what the cards asked for. Opening a task goes back to the sheet of this page, the rest to
// the host's callbacks, and a redraw is asked for whether or not anything was done.
void apply_card_actions(TaskPageState& state, Work& work, const TaskPageHost& host) {
    CardHost card_host;
    card_host.open_task = [&state](std::uint32_t task) { open_sheet(state.sheet, task); };
    card_host.post_issues = host.post_issues;
    card_host.set_up_github = host.set_up_github;
    run_card_actions(work, state.page, state.cards, host.page, card_host);
    host.redraw();
}

void page_files_listed(TaskPageState& state, const Work& work, std::string project, std::vector<std::string> paths,
                       const TaskPageHost& host) {
    // Both the open project and the one that was listed are passed on, as the user may have
    // changed project while the listing ran; without an open project the first is empty.
    files_listed(state.page.files, work.project.value_or(""), std::move(project), std::move(paths),
                 std::int64_t(core::unix_now()));
    host.redraw();
}

void page_vault_read(TaskPageState& state, const Work& work, VaultRead read, const TaskPageHost& host) {
    vault_read_done(state.vault, work.project, std::move(read));
    // Part of the page's revision, so the arrival of a read changes that number even if the
    // vault's content is the same.
    ++state.vault_revision;
    host.redraw();
}

void page_files_changed(TaskPageState& state) {
    // Only a mark: the folder is not read here. The mark enters the page's revision, and the next
    // drawing of the ordinary page asks start_vault_read about it.
    state.vault.stale = true;
}

void page_files_picked(TaskPageState& state, const Work& work, std::string_view project,
                       const std::vector<std::string>& paths, const std::optional<std::string>& problem,
                       const TaskPageHost& host) {
    // The dialog may be answered after the user has changed project. Such a pick is dropped with
    // its problem text, so that files of one project do not land in the other's box.
    if (!work.project || *work.project != project) return;
    // A problem does not end the call: the paths, if any, are still handed over.
    if (problem) host.toast({"The file dialog did not open", *problem, core::ToastLevel::Error});
    files_picked(state.page, paths);
    host.redraw();
}

// Answers true when the event was one of the three kinds handled here. The contents of a file
// listing or a vault read are moved out, so the caller must not use such an event afterwards.
bool apply_page_event(TaskPageState& state, Work& work, Event& event, const TaskPageHost& host) {
    if (auto* listed = std::get_if<ProjectFilesListed>(&event)) {
        page_files_listed(state, work, std::move(listed->project), std::move(listed->paths), host);
        return true;
    }
    if (auto* read = std::get_if<VaultRead>(&event)) {
        page_vault_read(state, work, std::move(*read), host);
        return true;
    }
    auto* picked = std::get_if<FilesPicked>(&event);
    if (!picked) return false;
    // Told before the project is compared, so the host learns that the picker has closed even when
    // the pick is then dropped.
    if (host.page.picker_closed) host.page.picker_closed();
    page_files_picked(state, work, picked->project, picked->paths, picked->problem, host);
    return true;
}

// Moves features whose build is ready for review from Building to Review. The stage is checked
// again on the map, so a feature that has already moved on is not logged or announced a second
// time.
void watch_builds(TaskPageState& state, BoardState& map, const TaskPageHost& host) {
    for (std::uint32_t id : builds_to_review(state.builds, host.page.build_pane, std::chrono::steady_clock::now(),
                                             scan::feature_settle_time))
        for (BoardFeature& feature : map.features)
            if (feature.id == id && feature.stage == FeatureStage::Building) {
                feature.stage = FeatureStage::Review;
                // The board's revision is part of the page's revision, so the new stage reaches
                // the drawing.
                ++map.revision;
                if (host.page.work.log) host.page.work.log("Feature " + feature.name + ": Needs review");
                if (host.page.code_map_changed) host.page.code_map_changed();
                if (host.redraw) host.redraw();
                if (host.toast)
                    host.toast({"Needs review", feature.name + " is ready for your review.", core::ToastLevel::Warning});
            }
    // Done after the stage changes, so the feature map is fed the new stages, and done even when
    // no build was ready.
    feed_feature_map(state.feature_map, map);
}

}  // namespace tasks
