/*
 * Feeds the Git card each frame and passes on what it asks for. fill_git_card installs a drawing
 * function that first asks for a status if one is needed, then remembers the last good status,
 * gathers the card's data, draws, and only then routes the requests raised while drawing.
 * GitCardModel carries the memory between frames: the last good status with its project, and the
 * project already asked for.
 */
#include "space/tasks/gitslot.h"

#include <functional>

#include "core/utf8.h"
#include "space/services/changes.h"
#include "space/tasks/cardslots.h"
#include "space/tasks/issuesview.h"
#include "space/tasks/lifecycle.h"

namespace tasks {

namespace {

// The order of the calls matters: the same values mixed in another order give another number.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull; }
// std::hash is only sure to repeat within one run of the program, so numbers built on it are for
// comparing while it runs, not for storing.
std::uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool in_place_holds_folder(const Work& work) {
    for (const Task& t : work.store.tasks)
        if (t.in_place && (t.stage == TaskStage::Working || t.stage == TaskStage::Review)) return true;
    return false;
}

// Asks for the project's status once when nothing has read it yet, and
// again when the head the tasks saw moved away from the one it shows.
void ask_for_status(Work& work, GitCardModel& model, const GitFeed& feed, PageActions& actions) {
    if (!work.project || feed.busy) return;
    bool wanted = !feed.status;
    // A read that failed or found no repository leaves wanted false, so it is not repeated from
    // here. A missing head compares as an empty string.
    if (const auto* s = feed.status ? std::get_if<git::GitStatus>(feed.status) : nullptr; s && work.git.loaded)
        wanted = work.git.head != s->head.value_or(std::string());
    // Once the card shows what it asked for, a later change may ask again.
    if (feed.status && !wanted) model.read_asked.clear();
    // One request per project until it is met; without this a new one would be queued every frame.
    // If the tasks saw head B while the card shows A, it asks once; when the card shows B the mark
    // is cleared, and a later move to C asks again.
    if (!wanted || model.read_asked == *work.project) return;
    model.read_asked = *work.project;
    actions.push_back(git::RunPanelAction{git::kReadAgain});
}

}  // namespace

std::uint64_t git_feed_revision(const GitFeed& feed) {
    std::uint64_t h = 1469598103934665603ull;
    // Absent parts mix in small numbers of their own, so that a part going missing changes the
    // result too.
    h = mix(h, feed.busy ? 1 : 2);
    h = mix(h, feed.error ? text_hash(*feed.error) : 3);
    if (!feed.status) return mix(h, 4);
    // The index tells the kinds of result apart even where a kind has nothing more to mix in.
    h = mix(h, feed.status->index() + 5);
    if (const auto* failed = std::get_if<git::StatusFailed>(feed.status)) return mix(h, text_hash(failed->message));
    const auto* s = std::get_if<git::GitStatus>(feed.status);
    if (!s) return h;
    h = mix(h, text_hash(s->branch));
    h = mix(h, text_hash(s->head.value_or("")));
    h = mix(h, text_hash(s->upstream.value_or("")));
    h = mix(h, text_hash(s->remote.value_or("")));
    // Ahead takes the upper 32 bits and behind the lower, so 2 ahead and 1 behind (8589934593)
    // differs from 1 ahead and 2 behind (4294967298).
    h = mix(h, (std::uint64_t(s->ahead) << 32) | s->behind);
    h = mix(h, (s->has_remote ? 8 : 16) + std::uint64_t(s->github));
    h = mix(h, s->entries.size());
    for (const git::StatusEntry& e : s->entries) {
        h = mix(h, text_hash(e.path));
        // The staged letter sits in bits 16 to 23, the unstaged one in bits 8 to 15, the flag in
        // bit 0. An M (77) gives 5046272 when staged and 19712 when unstaged, so staging a file
        // changes the number.
        h = mix(h, (std::uint64_t(std::uint8_t(e.staged.value_or(0))) << 16) |
                       (std::uint64_t(std::uint8_t(e.unstaged.value_or(0))) << 8) | (e.changes_inside ? 1 : 0));
    }
    for (const std::string& branch : s->branches) h = mix(h, text_hash(branch));
    h = mix(h, feed.commits);
    if (!feed.history) return mix(h, 6);
    h = mix(h, feed.history->index() + 7);
    if (const auto* history = std::get_if<git::ChangeHistory>(feed.history))
        for (const git::HistoryDay& day : history->days) {
            h = mix(h, std::uint64_t(std::uint32_t(day.day)));
            // Doubling the kind leaves the lowest bit free for the uncommitted flag.
            for (const git::HistoryFile& f : day.files)
                h = mix(mix(mix(h, text_hash(f.path)), text_hash(f.subject)),
                        std::uint64_t(f.kind) * 2 + (f.uncommitted ? 1 : 0));
        }
    return h;
}

bool remote_off_github(const git::GitStatus& status) {
    // True is only returned when a remote is set; fill_git_card relies on this when it
    // dereferences shown->remote.
    if (!status.has_remote || !status.remote) return false;
    return !status.remote_host || !git::github_host(*status.remote_host);
}

std::vector<git::ApprovedEntry> approved_entries(const Work& work, const git::StatusRead* status) {
    services::GitChanges git;
    std::vector<std::string> changed;
    if (status) {
        if (std::holds_alternative<git::NotRepository>(*status)) {
            git.state = services::GitChanges::State::NotRepository;
        } else if (const auto* s = std::get_if<git::GitStatus>(status)) {
            git.state = services::GitChanges::State::Known;
            changed.reserve(s->entries.size());
            // Task files hold their paths as text, bad bytes replaced.
            for (const git::StatusEntry& e : s->entries) changed.push_back(core::valid_utf8(e.path));
            // Only a pointer is kept; `changed` lives until the function returns, so it holds for
            // the whole loop below. With no status, or a failed one, git keeps its default state.
            git.changed = &changed;
        }
    }
    std::vector<git::ApprovedEntry> entries;
    for (const Task& t : work.store.tasks) {
        if (t.stage != TaskStage::Done) continue;
        services::TaskChanges changes;
        changes.approved = true;
        changes.branch = t.branch;
        changes.files = &t.changes;
        changes.left_in_folder = t.in_place;
        changes.merged = t.merged;
        if (!services::has_changes_to_show(git, changes)) continue;
        git::ApprovedEntry entry;
        entry.id = t.id;
        entry.title = t.title;
        entry.task.status = std::uint8_t(t.stage);
        // Only a task that ran in the project folder, has no branch and did change files is marked
        // so.
        entry.task.ran_in_folder = t.in_place && t.branch.empty() && !t.changes.empty();
        entry.task.branch = t.branch;
        entry.task.base = t.base;
        entry.task.pr = t.pr;
        entry.task.changed_files = t.changes.size();
        entry.changes = t.changes;
        entry.busy = work.in_flight.contains(t.id);
        entries.push_back(entry);
    }
    return entries;
}

// Takes the list by value so that texts and addresses can be moved into the actions.
void route_git_asks(git::GitAsks asks, CardModel& cards, PageActions& actions) {
    for (git::GitAsk& ask : asks) {
        switch (ask.kind) {
        case git::GitAsk::Kind::GitAction:
            actions.push_back(git::RunPanelAction{ask.code, std::move(ask.text)});
            break;
        case git::GitAsk::Kind::SetUpGithub: cards.pending.push_back(act::SetUpGithub{}); break;
        case git::GitAsk::Kind::CreatePr: actions.push_back(page::CreatePr{ask.task}); break;
        case git::GitAsk::Kind::AddToProject: actions.push_back(page::AddToProject{ask.task}); break;
        case git::GitAsk::Kind::OpenInBrowser: actions.push_back(page::OpenInBrowser{std::move(ask.address)}); break;
        }
    }
}

void fill_git_card(PageCards& slots, Work& work, GitCardModel& model, CardModel& cards, const GitFeed& feed,
                   const std::optional<views::VaultList>* vault, std::int64_t now) {
    // The feed struct is copied into the function, but the status, error and history it points to
    // are not: they must outlive the drawing, as must everything captured by reference.
    slots.control = [&work, &model, &cards, feed, vault, now](quorl::Ctx& ctx, const CardSetup&,
                                                              PageActions& actions) {
        ask_for_status(work, model, feed, actions);
        const std::string project = work.project.value_or("");
        if (feed.status)
            if (const auto* s = std::get_if<git::GitStatus>(feed.status)) {
                // The status is copied only when it differs from the kept one, not on every frame.
                if (!model.last_good || model.last_good_project != project || *model.last_good != *s)
                    model.last_good = *s;
                model.last_good_project = project;
            }
        // A status kept from another project is not shown for this one.
        const bool last_good_here = model.last_good && model.last_good_project == project;

        git::GitCardData data;
        data.status = feed.status;
        data.busy = feed.busy;
        data.error = feed.error;
        data.last_good = last_good_here ? &*model.last_good : nullptr;
        data.history = feed.history;
        data.commits = feed.commits;
        data.today = git::local_day(now, feed.utc_offset);
        const std::vector<git::ApprovedEntry> entries = approved_entries(work, feed.status);
        data.approved = entries;
        const git::GitStatus* shown = feed.status ? std::get_if<git::GitStatus>(feed.status) : nullptr;
        // When the current read failed, the settings below come from the last good status.
        if (!shown) shown = data.last_good;
        if (shown) {
            data.setting.deliver_by_pr = shown->has_remote;
            data.setting.pr_ready = shown->remote_web.has_value() || shown->github == git::GithubState::SignedIn;
        }
        // Blocked while no branch base is found, or while a task in the project folder is being
        // worked on or reviewed.
        data.setting.blocked = !branch_base(work.git) || in_place_holds_folder(work);
        data.vault = vault;
        CardActions raised;
        // Worked out before the tab's function, which holds it by reference and may run inside
        // git_card.
        const std::optional<std::string> off_github =
            shown && remote_off_github(*shown)
                ? std::optional(not_on_github_text(shown->remote_host, *shown->remote))
                : std::nullopt;
        data.issues_tab = [&cards, &raised, now, &off_github](quorl::Ctx& c) {
            // gh would ask for a GitHub sign-in that could never read this remote's issues.
            if (off_github) return remote_not_on_github(c, *off_github);
            // The reading flag keeps a drawn tab from asking again on each frame until the issues
            // arrive.
            if (std::holds_alternative<IssuesNotRead>(cards.issues) && !cards.issues_reading)
                raised.push_back(act::ReadIssues{});
            issues_tab(c, cards.issues, cards.issues_reading, now, raised);
        };

        open_card_panel(ctx, 10);
        git::GitAsks asks;
        git::git_card(ctx, data, model.view, asks);
        quorl::end_container(ctx);
        route_git_asks(std::move(asks), cards, actions);
        // Must follow git_card, since the Issues tab fills `raised` while the card is drawn.
        route_card_actions(cards, std::move(raised), actions);
    };
}

}  // namespace tasks
