/*
 * Runs the box in which the user writes work: task_box draws one frame of it and turns what the
 * user did into entries in `actions`. The text helpers before it keep no state: mention_at finds
 * the "@" word at the cursor, mention_suggestions lists what to offer for it, insert_mention puts
 * the pick into the text, and pasted_link tells a pasted web address from other text. task_box
 * works from the text as the last frame left it, draws the mention list ahead of the composer so
 * that the list gets Enter first, and applies picks, pastes and sends after both. What lasts
 * between frames lives in TaskBoxState.
 */
#include "space/tasks/taskbox.h"

#include <algorithm>
#include <tuple>

#include "core/text.h"
#include "core/utf8.h"
#include "space/tasks/display.h"
#include "space/views/labeltext.h"
#include "space/tasks/texts.h"
#include "ui/widgets/composer.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/overlay.h"

namespace tasks {

namespace {

constexpr std::string_view kIconAgent = "\xEE\x86\x9F";  // U+E19F
constexpr std::string_view kIconFile = "\xEE\x83\x8C";   // U+E0CC
constexpr float kPopupMinWidth = 240, kPopupMaxWidth = 520;
constexpr std::size_t kFolderColumns = 36;
constexpr std::size_t kLinkMinChars = 9;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The byte index of the character that ends at `pos`.
std::size_t previous_char(std::string_view text, std::size_t pos) {
    // `pos` must be above 0, or the subtraction wraps to a huge index; the loop in mention_at
    // checks this before each call.
    std::size_t at = pos - 1;
    while (at > 0 && !core::is_char_boundary(text, at)) --at;
    return at;
}

// Steps by whole decoded characters, so the later bytes of a long character are not tested as
// characters of their own.
bool has_space(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const core::DecodedChar c = core::decode_utf8(text, at);
        if (core::is_white_space(c.code)) return true;
        at += c.length;
    }
    return false;
}

// The last part of a path, a trailing "/" ignored, and the folder before it.
std::pair<std::string_view, std::string_view> name_and_folder(std::string_view path) {
    // "src/ui/" gives the name "ui" and the folder "src/"; "notes.txt" gives an empty folder. Both
    // views point into `path`, which has to outlive them.
    std::string_view whole = path;
    if (!whole.empty() && whole.back() == '/') whole.remove_suffix(1);
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos) return {whole, {}};
    return {whole.substr(slash + 1), whole.substr(0, slash + 1)};
}

}  // namespace

// Walks back from the cursor to the nearest white space and looks at the word in between. In "ask
// @ma" with the cursor at 7 the word starts at 4 and the query is "ma"; with the cursor at 6 it is
// "m". A lone "@" is a mention with an empty query, while "a@b" is none, as its word starts with
// another character.
std::optional<MentionWord> mention_at(std::string_view text, std::size_t cursor) {
    // A cursor past the end or inside a multi-byte character is refused before any character is
    // decoded from it.
    if (cursor > text.size() || !core::is_char_boundary(text, cursor)) return std::nullopt;
    std::size_t start = cursor;
    while (start > 0) {
        const std::size_t at = previous_char(text, start);
        if (core::is_white_space(core::decode_utf8(text, at).code)) break;
        start = at;
    }
    const std::string_view word = text.substr(start, cursor - start);
    if (word.empty() || word.front() != '@') return std::nullopt;
    const std::string_view query = word.substr(1);
    // A second "@" in the word, as in "@a@b", means it is not read as a mention.
    if (query.find('@') != std::string_view::npos) return std::nullopt;
    return MentionWord{start, std::string(query)};
}

// Matches without regard to ASCII case. For "task", "a/task.h" ranks 0, "a/subtask.h" 1 and
// "tasks/page.h" 2, and a path without the word is left out. An empty query matches every name at
// rank 0, so the shortest paths come first.
std::vector<std::string> file_suggestions(std::span<const std::string> files, std::string_view query,
                                          std::size_t limit) {
    const std::string q = core::ascii_lower(query);
    std::vector<std::tuple<int, std::size_t, std::string_view>> ranked;
    for (const std::string& path : files) {
        const std::string lower = core::ascii_lower(path);
        const std::size_t slash = lower.rfind('/');
        const std::string_view name = slash == std::string::npos ? std::string_view(lower)
                                                                  : std::string_view(lower).substr(slash + 1);
        int rank;
        if (starts_with(name, q))
            rank = 0;
        else if (name.find(q) != std::string_view::npos)
            rank = 1;
        else if (lower.find(q) != std::string::npos)
            rank = 2;
        else
            continue;
        // Keeps a view of the caller's path, with its own upper and lower case; a view of `lower`
        // would dangle once this round of the loop ends.
        ranked.emplace_back(rank, path.size(), path);
    }
    // Tuples compare from left to right: rank, then path length, then the path's bytes.
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ranked.size() && i < limit; ++i) out.emplace_back(std::get<2>(ranked[i]));
    return out;
}

std::vector<Suggestion> mention_suggestions(const agents::Crew& crew, std::span<const std::string> files,
                                            std::string_view query) {
    std::vector<Suggestion> out;
    const std::string q = core::ascii_lower(query);
    // A query with a dot or a slash is taken for a path, so no agents are offered for it.
    if (query.find_first_of("./\\") == std::string_view::npos) {
        for (const agents::CrewMember& member : crew.members) {
            const std::string name = core::ascii_lower(trim_text(member.name));
            // An empty query is a prefix of every name, so a bare "@" lists the whole crew;
            // members with a blank name are left out. The entry carries the name untrimmed, which
            // mention_popup relies on when it looks the member up again.
            if (!name.empty() && starts_with(name, q)) out.push_back({member.name, member.colour});
        }
    }
    // Files get no colour: that is how mention_popup tells where the agents end.
    for (std::string& path : file_suggestions(files, query, kFileSuggestions)) out.push_back({std::move(path), {}});
    return out;
}

// Replaces from the "@" up to the cursor. "ask @ma now" with start 4, cursor 7 and the pick "Max"
// becomes "ask @Max now" with the cursor at 9; the old blank after the word is trimmed, so the new
// one does not double it.
EditedText insert_mention(std::string_view text, const MentionWord& word, std::size_t cursor,
                          std::string_view picked) {
    EditedText out;
    out.text = std::string(text.substr(0, word.start)) + "@" + std::string(picked) + " ";
    out.cursor = out.text.size();
    out.text += core::trim_white_space_start(text.substr(std::min(cursor, text.size())));
    return out;
}

// Finds the inserted span by comparing the two texts from the front and then from the back; what
// is left in the middle of `after` is the paste.
std::optional<PastedLink> pasted_link(std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2 and the suffix
    // stays 0, leaving one inserted "a"; without the bounds the suffix would be 2 and the span
    // would end before it starts.
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Keep the span on character boundaries.
    while (prefix > 0 && !core::is_char_boundary(after, prefix)) --prefix;
    // The end moves forward and the start back, so the span can grow to take in a whole character
    // but does not lose part of one.
    std::size_t end = after.size() - suffix;
    while (end < after.size() && !core::is_char_boundary(after, end)) ++end;
    const std::string_view inserted = after.substr(prefix, end - prefix);
    const std::string address = trim_text(inserted);
    if (char_count(address) < kLinkMinChars || has_space(address)) return std::nullopt;
    // The comparison is by exact case, so an address with its scheme in capitals stays in the
    // text.
    if (!starts_with(address, "http://") && !starts_with(address, "https://")) return std::nullopt;
    // Where the paste put it, not the first equal text elsewhere.
    std::size_t from = prefix + inserted.find(address);
    // `to` is fixed before `from` moves back over spaces and tabs. An address pasted after "see "
    // leaves "see"; a line feed before it stays, as do blanks after it.
    const std::size_t to = from + address.size();
    while (from > 0 && (after[from - 1] == ' ' || after[from - 1] == '\t')) --from;
    PastedLink link;
    link.text = std::string(after.substr(0, from)) + std::string(after.substr(to));
    link.address = address;
    return link;
}

namespace {

// Draws the mention list; answers the picked combined index.
std::optional<std::size_t> mention_popup(quorl::Ctx& ctx, const TaskBoxInputs& inputs, bool active,
                                         const std::vector<Suggestion>& suggestions, std::uint32_t anchor) {
    // The popup follows `active`: opened once when a mention starts, closed as soon as there is
    // nothing to offer.
    if (active && !quorl::is_popup_open(ctx, "mentions")) quorl::open_popup(ctx, "mentions");
    if (!active && quorl::is_popup_open(ctx, "mentions")) quorl::close_popup(ctx, "mentions");
    if (!active) return std::nullopt;
    quorl::PopupShow show;
    show.popup_id = quorl::id_from_label(ctx, "mentions");
    show.anchor_id = anchor;
    // A box 180 wide still gets a list of 240, and one 900 wide a list of 520.
    show.width = std::clamp(inputs.width, kPopupMinWidth, kPopupMaxWidth);
    show.menu = true;
    show.padding = 6;
    show.gap = 0;
    // This return comes before end_popup, which is called for a visible popup alone.
    if (!quorl::begin_popup(ctx, show).visible) return std::nullopt;
    std::optional<std::size_t> picked;
    // Counts the leading entries with a colour, so the list must hold the agents ahead of the
    // files, as mention_suggestions builds it.
    std::size_t agents = 0;
    while (agents < suggestions.size() && suggestions[agents].colour) ++agents;
    if (agents > 0) {
        quorl::menu_label(ctx, "Give it to an agent");
        for (std::size_t i = 0; i < agents; ++i) {
            // The id is the index in the combined list. File rows go on counting where the agents
            // stop, so two rows do not share an id.
            quorl::push_id(ctx, std::uint32_t(i));
            quorl::MenuItemOptions item;
            item.icon = kIconAgent;
            std::string title;
            if (inputs.crew)
                for (const agents::CrewMember& m : inputs.crew->members)
                    if (m.name == suggestions[i].text) {
                        title = m.title;
                        break;
                    }
            if (!title.empty()) item.shortcut = title;
            if (quorl::menu_item(ctx, suggestions[i].text, item)) picked = i;
            quorl::pop_id(ctx);
        }
    }
    if (agents < suggestions.size()) {
        if (agents > 0) quorl::menu_separator(ctx);
        quorl::menu_label(ctx, "Mention a file");
        for (std::size_t i = agents; i < suggestions.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            const auto [name, folder] = name_and_folder(suggestions[i].text);
            const std::string shown_folder =
                char_count(folder) > kFolderColumns ? path_tail(folder) : std::string(folder);
            quorl::MenuItemOptions item;
            item.icon = kIconFile;
            if (!shown_folder.empty()) item.shortcut = shown_folder;
            if (quorl::menu_item(ctx, name, item)) picked = i;
            quorl::pop_id(ctx);
        }
    }
    // With no row picked, Enter takes the first entry. The press is cleared because the composer
    // is drawn later in the same frame and would otherwise see it as well.
    if (!picked && !suggestions.empty() && ctx.key_presses[quorl::kKeyEnter]) {
        ctx.key_presses[quorl::kKeyEnter] = 0;
        picked = 0;
    }
    quorl::end_popup(ctx);
    return picked;
}

}  // namespace

void task_box(quorl::Ctx& ctx, const TaskBoxInputs& inputs, TaskBoxState& state, PageActions& actions) {
    // Taken over before the chips are built below, so a handed-over file shows in this very frame.
    for (Attachment& a : state.pending) state.attachments.push_back(std::move(a));
    state.pending.clear();

    const std::uint32_t box_id = quorl::id_from_label(ctx, "task-box");
    const std::uint32_t area_id = box_id ^ quorl::kComposerAreaKey;
    state.has_focus = quorl::composer_has_focus(ctx, "task-box");
    std::optional<std::string> before_paste;
    // The text is copied before the composer can change it, to be compared with the result further
    // down. The modifiers must be Ctrl alone. A picture is asked for as well, since what the
    // clipboard holds is not known here.
    if (state.has_focus && ctx.key_presses[quorl::kKeyV] && ctx.modifiers == quorl::kCtrl) {
        before_paste = state.text;
        actions.push_back(page::PastePicture{});
    }
    if (state.focus_request) {
        state.focus_request = false;
        quorl::request_focus(ctx, area_id);
        quorl::set_composer_selection(ctx, "task-box", state.text.size(), state.text.size());
    }

    std::optional<MentionWord> word;
    std::size_t cursor = state.text.size();
    if (auto selection = quorl::composer_selection(ctx, "task-box")) {
        cursor = std::min(selection->second, state.text.size());
        word = mention_at(state.text, cursor);
    }
    std::vector<Suggestion> suggestions;
    // Without a crew nothing is offered, not even files.
    if (word && inputs.crew) suggestions = mention_suggestions(*inputs.crew, inputs.files, word->query);
    // Decided before the composer runs, and used for the popup, the disabled state and the send
    // check alike, so all three agree within a frame.
    const bool showing = word.has_value() && !suggestions.empty();

    quorl::Style outer;
    outer.width = quorl::fill();
    outer.gap = 4;
    quorl::column(ctx, outer);

    // A node without height, placed above the composer, gives the popup its place without moving
    // anything.
    quorl::Style anchor;
    anchor.label = "mention-anchor";
    anchor.width = quorl::fill();
    anchor.height = quorl::fixed(0);
    const std::uint32_t anchor_id = quorl::open_node(ctx, anchor);
    quorl::end_container(ctx);
    const std::optional<std::size_t> picked = mention_popup(ctx, inputs, showing, suggestions, anchor_id);

    quorl::Style eat;
    eat.label = "box-eat";
    eat.width = quorl::fill();
    const std::uint32_t eat_id = quorl::open_node(ctx, eat);
    // open_node has just made this node the current parent; the flag has to be set before another
    // container is opened.
    quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;  // presses around the composer
    const quorl::Response eat_response = quorl::interact(ctx, eat_id, 0);
    if (eat_response.hovered) quorl::set_cursor(ctx, quorl::kCursorText);
    if (eat_response.clicked) {
        quorl::request_focus(ctx, area_id);
        quorl::set_composer_selection(ctx, "task-box", state.text.size(), state.text.size());
    }
    std::vector<std::string> names;
    for (const Attachment& a : state.attachments) names.push_back(views::attachment_label(static_cast<std::uint8_t>(a.kind), a.text));
    // The chips are views into `names`, so they are taken once that list is complete; a later
    // push_back could move the strings.
    std::vector<std::string_view> chips(names.begin(), names.end());
    quorl::ComposerOptions options;
    options.placeholder = inputs.agent_installed
                              ? "Ask, or describe the work: the Manager answers, or plans it for the team. @ "
                                "mentions a file or an agent."
                              : "Describe the work. It waits in the backlog until a coding agent is installed to "
                                "plan it.";
    options.max_chars = kTaskBoxChars;
    options.attachments = chips;
    options.removed_attachment = &state.selected_chip;
    options.send_attachments_alone = true;
    options.disabled = showing || (trim_text(state.text).empty() && state.attachments.empty());
    const std::uint32_t flags = quorl::prompt_composer(ctx, "task-box", state.text, options);
    if (const std::uint32_t send_id = box_id ^ quorl::kComposerButtonKey; ctx.hovered_id == send_id)
        quorl::tooltip_for(ctx, send_id, "Send: a task the Manager answers or plans (Enter)");
    quorl::end_container(ctx);

    quorl::Style switch_row;
    switch_row.width = quorl::fill();
    switch_row.height = quorl::fixed(30);
    switch_row.direction = quorl::Direction::Row;
    switch_row.align = quorl::Align::Center;
    quorl::open_node(ctx, switch_row);
    // The inputs are read-only, so the switch works on a copy and the new value leaves as an
    // action.
    bool auto_on = inputs.auto_on;
    if (quorl::toggle_switch(ctx, "Auto", auto_on)) actions.push_back(page::SetAuto{auto_on});
    quorl::tooltip(ctx,
                   "On: once the Manager plans a prompt, its jobs start by themselves, each agent one at a time, "
                   "while nothing waits for review. Off: you read the plan and click Run plan");
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    bool mention_picked = false;
    if (picked && word && *picked < suggestions.size()) {
        EditedText edited = insert_mention(state.text, *word, cursor, suggestions[*picked].text);
        state.text = std::move(edited.text);
        quorl::set_composer_selection(ctx, "task-box", edited.cursor, edited.cursor);
        quorl::close_popup(ctx, "mentions");
        // The composer was already drawn with the old text, so another frame is needed to show the
        // mention.
        ctx.repaint_requested = true;
        mention_picked = true;
    }
    // Runs after the composer, when state.text holds the paste. The address then leaves the text
    // and becomes a chip.
    if (before_paste) {
        if (std::optional<PastedLink> link = pasted_link(*before_paste, state.text)) {
            state.text = std::move(link->text);
            state.attachments.push_back({AttachmentKind::Link, std::move(link->address)});
        }
    }
    // A link chip added just above goes to the end, so the index the composer gave still points at
    // the same chip. It is checked against the list before the erase.
    if ((flags & quorl::kComposerRemove) && state.selected_chip >= 0 &&
        std::size_t(state.selected_chip) < state.attachments.size())
        state.attachments.erase(state.attachments.begin() + state.selected_chip);
    if (flags & quorl::kComposerAttach) {
        actions.push_back(page::AttachFiles{});
        // The file dialog opens in a window of its own; once it closes, typing
        // goes on in the box where it stopped, not to the attach button.
        quorl::request_focus(ctx, area_id);
    }
    // Nothing is sent while the mention list was up in this frame.
    if ((flags & quorl::kComposerSend) && !mention_picked && !showing) {
        std::string text = trim_text(state.text);
        // Chips without text are enough to send; blanks alone are not.
        if (!text.empty() || !state.attachments.empty()) {
            actions.push_back(page::AddFromTaskBox{std::move(text), std::move(state.attachments)});
            state.text.clear();
            // The list was moved from and its state is unspecified, so it is emptied explicitly.
            state.attachments.clear();
            ctx.repaint_requested = true;
        }
    }
}

}  // namespace tasks
