/*
 * Draws the Manager's chat panel afresh for each frame and turns clicks into entries of actions
 * for the caller to carry out. place_manager_chat lays out the header, the thread or a welcome,
 * the composer and the footer from a ManagerChatModel that it does not change. The draft, a
 * pending focus request and whether the thread follows its end last between frames in
 * ChatViewState. The thread is drawn before the composer, so a message sent in one frame moves the
 * thread in the next. Nodes have to be closed in step with their opening, or later parts would
 * land in the wrong container.
 */
#include "space/agents/managerview.h"

#include <algorithm>
#include <cmath>

#include "space/agents/kind.h"
#include "space/views/dialogs.h"
#include "space/views/glyphs.h"
#include "space/views/space.h"
#include "space/views/titlebar.h"
#include "ui/quorl.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/composer.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/mdview.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/people.h"
#include "ui/widgets/status.h"

namespace agents {

// The views' records and kit the panel draws with.
using views::ChatAnswer;
using views::ChatClock;
using views::ChatItem;
using views::ChatNotice;
using views::ChatThinking;
using views::ChatTool;
using views::ChatUser;
using views::ChatViewState;
using views::HitRegion;
using views::ManagerChatModel;
using views::OverlayAction;
using views::place_at;
using views::SpaceViewState;
using views::trim_text;
namespace act = views::act;
namespace glyph = views::glyph;

namespace {

// Compared with the panel's width less 24, the composer box's padding of 12 on both sides: a panel
// 320 wide leaves 296 and is narrow, one of 324 leaves 300 and is not.
constexpr float narrow_footer = 300;

// The flag counts just while agent_state is 1. The agent is brought down to 0 or 1 first, so it
// cannot index past the second entry.
bool installed(const ManagerChatModel& m) { return m.agent_state == 1 && m.installed[m.agent > 0 ? 1 : 0]; }

bool has_items(const ManagerChatModel& m) { return m.thread && !m.thread->empty(); }

float seconds_since(ChatClock::time_point started) {
    // Held at 0, so a start stamped later than this reading does not show a negative time.
    return std::max(0.0f, std::chrono::duration<float>(ChatClock::now() - started).count());
}

quorl::LabelOptions faint(float size) {
    quorl::LabelOptions o;
    o.size = size;
    o.colour = quorl::theme_marker(7);
    o.width = 1;
    o.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    return o;
}

void status_line(quorl::Ctx& ctx, std::string_view icon, std::string_view text) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.gap = 6;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
    if (!icon.empty()) quorl::icon_glyph(ctx, icon, 12, quorl::theme_marker(7));
    quorl::LabelOptions o;
    o.size = 12;
    o.colour = quorl::theme_marker(7);
    quorl::label(ctx, text, o);
    quorl::end_container(ctx);
}

// A block that folds open on a click: its header tells what and how long.
bool fold_block(quorl::Ctx& ctx, std::string_view label, std::string_view icon, std::string header) {
    // The open flag hangs on the label, not on the header, whose seconds change while a block
    // runs. Thinking blocks all share one label and tool blocks another, so they are told apart by
    // the index that manager_thread_area pushes as an id around each item.
    const std::uint32_t id = quorl::id_from_label(ctx, label);
    bool& open = quorl::state<bool>(ctx, id);
    quorl::ButtonOptions o;
    o.icon = icon;
    o.trailing_icon = open ? glyph::chevron : glyph::expand;
    o.variant = quorl::kButtonGhost;
    o.size = quorl::kSizeSmall;
    if (quorl::label_button(ctx, header + "##" + std::string(label), o)) open = !open;
    return open;
}

// A running block counts its seconds: the next frame comes when the shown
// count changes.
void frame_at_next_second(quorl::Ctx& ctx, float seconds) {
    // At 3.7 seconds the wait is 0.3, at exactly 4 it is a whole second. A negative repaint_delay
    // is taken as no frame asked for, and a shorter one already set is kept, so several running
    // blocks end up with the earliest.
    const float wait = 1.0f - std::fmod(std::max(seconds, 0.0f), 1.0f);
    if (ctx.repaint_delay < 0 || ctx.repaint_delay > wait) ctx.repaint_delay = wait;
}

void thread_item(quorl::Ctx& ctx, const ChatItem& item, std::vector<OverlayAction>& actions) {
    if (const auto* user = std::get_if<ChatUser>(&item)) {
        quorl::ChatMessageOptions mine;
        mine.mine = true;
        quorl::chat_message(ctx, user->text, mine);
    } else if (const auto* answer = std::get_if<ChatAnswer>(&item)) {
        if (auto link = quorl::markdown(ctx, "answer", answer->blocks, 13)) actions.push_back(act::OpenLink{*link});
    } else if (const auto* thinking = std::get_if<ChatThinking>(&item)) {
        // A finished block shows the time stored with it. A running one is measured anew in each
        // frame and asks for the next frame itself, or its count could stand still.
        const float seconds = thinking->finished ? thinking->seconds : seconds_since(thinking->started);
        if (!thinking->finished) frame_at_next_second(ctx, seconds);
        const std::string header = (thinking->finished ? "Thought for " : "Thinking ") + quorl::elapsed_text(seconds);
        if (fold_block(ctx, "thinking", glyph::manager, header)) {
            // Trimmed for the emptiness test alone: thinking that is nothing but white space gets
            // the fixed sentence, other text is shown unaltered.
            const std::string text = trim_text(thinking->text);
            quorl::LabelOptions o = faint(12.5f);
            quorl::label(ctx, text.empty() ? std::string("The agent did not show its thinking.") : thinking->text, o);
        }
    } else if (const auto* tool = std::get_if<ChatTool>(&item)) {
        const float seconds = tool->finished ? tool->seconds : seconds_since(tool->started);
        if (!tool->finished) frame_at_next_second(ctx, seconds);
        // The error flag is looked at only once the tool has finished.
        const std::string state = !tool->finished ? "running" : tool->error ? "failed" : "done";
        if (fold_block(ctx, "tool", tool_icon(tool->name), tool->name + " \xC2\xB7 " + state + " \xC2\xB7 " +
                                                               quorl::elapsed_text(seconds))) {
            for (const auto* part : {&tool->input, &tool->output, &tool->result})
                if (*part) quorl::label(ctx, **part, faint(12));
        }
    } else if (const auto* notice = std::get_if<ChatNotice>(&item)) {
        // A stop is known by exactly this text. Should the wording change where the notice is
        // made, a deliberate stop would be drawn as a failure to answer.
        if (notice->text == "Stopped.") {
            status_line(ctx, glyph::stopped, "Stopped");
        } else {
            quorl::AlertOptions alert;
            alert.kind = quorl::kToneDanger;
            alert.body = notice->text;
            quorl::alert(ctx, "The manager could not answer", alert);
        }
    }
}

void manager_header(quorl::Ctx& ctx, const ManagerChatModel& m, std::vector<OverlayAction>& actions) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.height = quorl::fixed(30);
    row.padding_override[0] = 12.0f;
    row.padding_override[1] = 12.0f;
    row.padding_override[2] = 8.0f;
    row.padding_override[3] = 16.0f;
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
    quorl::LabelOptions title;
    title.style = quorl::kFontMedium;
    title.size = 15;
    quorl::label(ctx, "Manager", title);
    if (m.read_only) {
        quorl::BadgeOptions badge;
        badge.icon = glyph::eye;
        quorl::badge(ctx, "Read only", badge);
        quorl::tooltip(ctx, "The chat answers questions about the project. It reads the code but changes nothing: work "
                            "goes in as a task.");
    }
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions fresh;
    fresh.tooltip = "New chat";
    fresh.disabled = !has_items(m);
    if (quorl::icon_button(ctx, glyph::new_chat, fresh)) actions.push_back(act::NewManagerChat{});
    if (!m.fixed) {
        quorl::ButtonOptions close;
        close.tooltip = "Close";
        close.shortcut = "Ctrl Shift M";
        if (quorl::icon_button(ctx, glyph::close, close)) actions.push_back(act::ToggleManager{});
    }
    quorl::end_container(ctx);
}

void manager_welcome(quorl::Ctx& ctx, const ManagerChatModel& m, float height_px, float scale,
                     std::vector<OverlayAction>& actions) {
    quorl::Style column;
    column.width = quorl::fill();
    column.height = quorl::fill();
    column.padding_x = 16;
    column.justify = quorl::Justify::Center;
    quorl::open_node(ctx, column);
    // height_px still has the scale in it, so the limit is scaled as well: at scale 1.5 the short
    // text is used below 510 pixels. It replaces the large welcome just when the agent is
    // installed.
    const bool compact = height_px < 340 * scale;
    if (compact && installed(m)) {
        quorl::label(ctx, "Ask how the code works, where something lives, what a change would touch. It reads only: work "
                          "goes in as a task.",
                     faint(12));
    } else if (installed(m)) {
        quorl::EmptyStateOptions o;
        o.icon = glyph::manager;
        o.description = "How does something work, where does it live, what would a change touch? The chat reads the "
                        "code to answer; it changes nothing.";
        quorl::empty_state(ctx, "Ask about the project", o);
    } else if (m.agent_state == 1) {
        quorl::EmptyStateOptions o;
        o.icon = glyph::install;
        o.description = "It can be used once it is installed. Its terminal on the canvas shows the progress.";
        quorl::empty_state(ctx, "Installing " + std::string(agent_name(m.agent)), o);
    } else {
        quorl::EmptyStateOptions o;
        o.icon = glyph::manager;
        o.description = "The Manager runs a coding agent: Claude Code or Codex. Install one to ask about the project.";
        o.action = "Install Claude Code";
        if (quorl::empty_state(ctx, "No coding agent yet", o)) {
            // The choice is queued ahead of the install, so a caller that works through the list
            // in order has Claude Code chosen by the time its install begins.
            actions.push_back(act::SetManagerAgent{agents::AgentKind::ClaudeCode});
            actions.push_back(act::InstallAgent{agents::AgentKind::ClaudeCode});
        }
    }
    quorl::end_container(ctx);
}

void manager_thread_area(quorl::Ctx& ctx, const ManagerChatModel& m, float height_px, float scale,
                         std::vector<OverlayAction>& actions, ChatViewState& view) {
    if (!has_items(m)) {
        manager_welcome(ctx, m, height_px, scale, actions);
        return;
    }
    const std::uint32_t thread = quorl::id_from_label(ctx, "mgr-thread");
    // The thread is not laid out yet in this frame, so the pointer is tested against the rectangle
    // known from before. The right and bottom edges are excluded.
    const quorl::Rect last = quorl::rect_of(ctx, thread);
    const bool over = ctx.mouse_x >= last.x && ctx.mouse_y >= last.y && ctx.mouse_x < last.x + last.width &&
                      ctx.mouse_y < last.y + last.height;
    // The wheel has been smoothed into the scroll step by now; up is positive.
    if (over && ctx.scroll_dy > 0) view.follow_latest = false;
    // Asked anew in each frame while following, with a target far past the end, so growing text
    // stays in view. The wheel test has to come first, or a scroll upwards would be undone in the
    // same frame.
    if (view.follow_latest) quorl::scroll_to(ctx, "mgr-thread", 1e9f);
    quorl::Style stack;
    stack.direction = quorl::Direction::Stack;
    stack.width = quorl::fill();
    stack.height = quorl::fill();
    quorl::open_node(ctx, stack);
    quorl::Style scroll;
    scroll.label = "mgr-thread";
    scroll.width = quorl::fill();
    scroll.height = quorl::fill();
    scroll.scroll_y = true;
    scroll.padding = 14;
    scroll.gap = 12;
    quorl::open_node(ctx, scroll);
    for (std::size_t i = 0; i < m.thread->size(); ++i) {
        // The index keeps equal labels of different items apart. Fold states go with the position,
        // so items can be appended freely, but removing one from the middle would hand its state
        // to the next.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        thread_item(ctx, (*m.thread)[i], actions);
        quorl::pop_id(ctx);
    }
    if (shows_working(m)) status_line(ctx, {}, "Working\xE2\x80\xA6");
    quorl::end_container(ctx);
    if (!view.follow_latest) {
        quorl::Style bottom;
        bottom.width = quorl::fill();
        bottom.height = quorl::fill();
        bottom.align = quorl::Align::Center;
        bottom.justify = quorl::Justify::End;
        bottom.padding_override[2] = 6.0f;
        quorl::open_node(ctx, bottom);
        quorl::ButtonOptions jump;
        jump.variant = quorl::kButtonOutline;
        jump.tooltip = "Jump to the latest";
        // Takes effect in the next frame, as the scroll_to of this one has already been passed.
        if (quorl::icon_button(ctx, glyph::jump, jump)) view.follow_latest = true;
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
}

bool manager_composer(quorl::Ctx& ctx, const ManagerChatModel& m, int rows, std::vector<OverlayAction>& actions,
                      ChatViewState& view) {
    const std::string placeholder = composer_placeholder(m);
    quorl::ComposerOptions o;
    o.placeholder = placeholder;
    o.min_rows = rows;
    o.max_rows = rows;
    o.send_label = "Send";
    o.disabled = !installed(m);
    o.streaming = m.busy;
    o.hide_attach = true;
    std::vector<quorl::ModelChoice> models;
    for (const views::ChatModelChoice& choice : m.models) models.push_back({choice.label, choice.description, {}, {}});
    // The picker writes to this copy. The model itself stays as it was until SetManagerModel is
    // carried out, so a change not acted on shows the old choice again in the next frame.
    std::int32_t chosen = static_cast<std::int32_t>(m.model);
    o.models = models;
    o.selected_model = &chosen;
    // The request is used up as it is read, so focus is taken once and not in each frame. The
    // cursor goes behind the draft, ready to go on typing.
    if (std::exchange(view.focus_request, false)) {
        quorl::request_focus(ctx, quorl::id_from_label(ctx, "mgr-composer") ^ quorl::kComposerAreaKey);
        quorl::set_composer_selection(ctx, "mgr-composer", view.composer.size(), view.composer.size());
    }
    const std::uint32_t did = quorl::prompt_composer(ctx, "mgr-composer", view.composer, o);
    if (did & quorl::kComposerStop) actions.push_back(act::StopManager{});
    if ((did & quorl::kComposerModelChanged) && chosen >= 0 && static_cast<std::uint32_t>(chosen) != m.model)
        actions.push_back(act::SetManagerModel{static_cast<std::uint32_t>(chosen)});
    if (!(did & quorl::kComposerSend)) return false;
    // The draft is emptied before it is checked: sending just spaces clears the box, queues
    // nothing and returns false, so the caller leaves follow_latest alone.
    std::string text = trim_text(std::exchange(view.composer, {}));
    if (text.empty()) return false;
    actions.push_back(act::AskManager{std::move(text)});
    return true;
}

void manager_footer(quorl::Ctx& ctx, const ManagerChatModel& m, bool narrow, std::vector<OverlayAction>& actions,
                    SpaceViewState& state) {
    quorl::Style corner;
    corner.direction = quorl::Direction::Row;
    corner.width = quorl::fill();
    corner.height = quorl::fill();
    corner.justify = quorl::Justify::End;
    corner.align = quorl::Align::End;
    corner.padding_override[1] = 54.0f;
    corner.padding_override[2] = 17.0f;
    corner.gap = 2;
    quorl::open_node(ctx, corner);
    // A narrow footer has this entry in the menu below instead, so OpenManagerFiles can be reached
    // at either width.
    if (!narrow) {
        quorl::ButtonOptions files;
        files.tooltip = "Manager prompt, project instructions and index.md";
        files.size = quorl::kSizeSmall;
        if (quorl::icon_button(ctx, glyph::file, files)) actions.push_back(act::OpenManagerFiles{});
    }
    quorl::MenuButtonOptions more;
    more.icon = glyph::more;
    more.icon_only = true;
    if (quorl::menu_button(ctx, "More##manager", more).visible) {
        if (narrow) {
            quorl::MenuItemOptions files;
            files.icon = glyph::file;
            if (quorl::menu_item(ctx, "Manager files", files)) actions.push_back(act::OpenManagerFiles{});
        }
        quorl::MenuItemOptions key;
        key.icon = glyph::key;
        if (quorl::menu_item(ctx, "Use an API key\xE2\x80\xA6", key)) {
            state.api_key_request = true;
            state.api_key_agent = m.agent_state == 1 ? static_cast<std::uint32_t>(m.agent > 0 ? 1 : 0) : 0u;
        }
        quorl::end_popup(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace

std::string_view agent_name(std::uint64_t agent) { return agent == 1 ? "Codex" : "Claude Code"; }

// Exact names are tried from the top and case counts, hence both Glob and glob. The search for
// "web" inside the name comes last, so web_fetch is caught there while the listed names keep their
// own glyph.
std::string_view tool_icon(std::string_view tool) {
    auto any = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), tool) != names.end();
    };
    if (any({"Read", "read_file", "read_many_files"})) return glyph::file;
    if (any({"Grep", "Glob", "glob", "list_directory", "search_file_content"})) return glyph::search;
    if (any({"Shell", "run_shell_command"})) return glyph::shell;
    if (any({"write_md"})) return glyph::new_chat;
    if (any({"list_roles", "list_workers"})) return glyph::people;
    if (any({"create_worker"})) return glyph::worker;
    if (any({"send_to_worker"})) return glyph::send;
    if (tool.find("web") != std::string_view::npos) return glyph::prod;
    return glyph::agent;
}

// The height comes with the scale divided out: 900 pixels at scale 1.5 make 600, which gives 4
// rows. The limits are tested from the tallest down, so the first match holds.
int composer_rows(float height) {
    if (height >= 640) return 6;
    if (height >= 420) return 4;
    if (height >= 300) return 2;
    return 1;
}

std::string composer_placeholder(const ManagerChatModel& m) {
    if (m.agent_state != 1) return "Install a coding agent to ask the Manager";
    if (!installed(m))
        return "Installing " + std::string(agent_name(m.agent)) + "\xE2\x80\xA6 it can be used once it is installed";
    return has_items(m) ? "Ask a follow-up" : "Ask the Manager about the project\xE2\x80\xA6";
}

// Tells whether the thread needs a line of its own to show life. A growing answer shows it by
// itself, as does a running block by counting its seconds; after a user message, a notice or a
// finished block there is nothing else, so the line appears.
bool shows_working(const ManagerChatModel& m) {
    if (!m.busy) return false;
    if (!has_items(m)) return true;
    const ChatItem& last = m.thread->back();
    if (std::holds_alternative<ChatAnswer>(last)) return false;
    if (const auto* t = std::get_if<ChatThinking>(&last)) return t->finished;
    if (const auto* t = std::get_if<ChatTool>(&last)) return t->finished;
    return true;
}

void place_manager_chat(quorl::Ctx& ctx, const ManagerChatModel& model, float scale,
                        std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits, SpaceViewState& state) {
    // A scale of 0 or less counts as 1, which keeps the divisions below from failing. w and h have
    // the scale taken out, while model.rect keeps it.
    const float s = scale > 0 ? scale : 1.0f;
    const float w = static_cast<float>(model.rect.w) / s, h = static_cast<float>(model.rect.h) / s;
    place_at(ctx, model.rect, s);
    quorl::Style panel;
    panel.label = "mgr-chat";
    panel.direction = quorl::Direction::Row;
    panel.width = quorl::fixed(w);
    panel.height = quorl::fixed(h);
    panel.corner_radius = 12;
    panel.clip = true;
    // Opaque: on the canvas a card may lie under the chat.
    panel.background = quorl::theme_marker(1);
    const std::uint32_t id = quorl::open_node(ctx, panel);
    quorl::Style column;
    column.width = quorl::fill();
    column.height = quorl::fill();
    quorl::open_node(ctx, column);
    manager_header(ctx, model, actions);
    quorl::separator(ctx);
    quorl::Style area;
    area.width = quorl::fill();
    area.height = quorl::fill();
    quorl::open_node(ctx, area);
    // Gets the height with the scale still in it, unlike composer_rows, as the welcome scales its
    // own limit.
    manager_thread_area(ctx, model, static_cast<float>(model.rect.h), s, actions, state.chat);
    quorl::end_container(ctx);
    quorl::Style box;
    box.label = "mgr-box";
    box.direction = quorl::Direction::Stack;
    box.width = quorl::fill();
    box.padding = 12;
    quorl::open_node(ctx, box);
    // Sending goes back to following the end of the thread, even when the reader had scrolled up.
    if (manager_composer(ctx, model, composer_rows(h), actions, state.chat)) state.chat.follow_latest = true;
    manager_footer(ctx, model, w - 24 < narrow_footer, actions, state);
    // The box, the column and the panel are closed in turn; the last close answers the placement
    // begun by place_at.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    hits.push_back({id, model.rect});
    state.chat.chat_id = id;
    state.chat.has_chat_id = true;
}

}  // namespace agents
