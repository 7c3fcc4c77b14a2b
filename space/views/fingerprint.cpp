#include "space/views/fingerprint.h"

#include "core/siphash.h"

namespace views {

namespace {

void feed(core::SipHasher& h, const std::optional<std::string>& text) {
    h.write_u64(text ? 1 : 0);
    if (text) h.write_text(*text);
}

void feed(core::SipHasher& h, const std::vector<std::string>& texts) {
    h.write_u64(texts.size());
    for (const std::string& t : texts) h.write_text(t);
}

void feed(core::SipHasher& h, const core::Rect& r) {
    h.write_i32(r.x);
    h.write_i32(r.y);
    h.write_i32(r.w);
    h.write_i32(r.h);
}

void feed(core::SipHasher& h, const TabItem& tab) {
    h.write_text(tab.name);
    h.write_u64(tab.id);
    h.write_bool(tab.active);
    h.write_bool(tab.waiting);
    h.write_bool(tab.page_waiting);
    h.write_text(tab.waiting_agent);
    h.write_bool(tab.drop_target);
}

void feed(core::SipHasher& h, const ViewFlags& f) {
    h.write_bool(f.workspace_layout);
    h.write_u8(f.environment);
    feed(h, f.not_saved);
    feed(h, f.working_agents);
    h.write_u32(f.zoom_percent);
    h.write_bool(f.can_zoom_in);
    h.write_u8(f.can_zoom_out);
    h.write_bool(f.manager_open);
    h.write_bool(f.manager_offered);
    h.write_u64(f.view);
    h.write_u64(f.tabs.size());
    for (const TabItem& tab : f.tabs) feed(h, tab);
    h.write_bool(f.view_switch_offered);
    h.write_bool(f.can_add);
    h.write_u8(f.terminals_per_window);
    h.write_u8(f.paging);
    h.write_bool(f.layout_switch_allowed);
    h.write_u32(f.layout);
    feed(h, f.workspace_name);
    h.write_u8(f.workspace_note_state);
    h.write_bool(f.workspace_note_empty);
    feed(h, f.theme_names);
    h.write_u32(f.theme);
    h.write_bool(f.hooks_item_offered);
    h.write_bool(f.hooks_installed);
    h.write_bool(f.zen_on);
    h.write_bool(f.zen_available);
    h.write_bool(f.claude_installed);
    h.write_bool(f.codex_installed);
    h.write_u64(f.preferred_agent);
    h.write_bool(f.maximised);
    h.write_u8(f.ask_setup);
    h.write_u8(f.setup_wording);
    feed(h, f.setting_titles);
    h.write_u64(f.setting_options.size());
    for (const auto& options : f.setting_options) feed(h, options);
    h.write_u64(f.setting_kinds.size());
    for (std::uint32_t k : f.setting_kinds) h.write_u32(k);
    h.write_u64(f.setting_values.size());
    for (std::uint32_t v : f.setting_values) h.write_u32(v);
    feed(h, f.setting_hints);
}

// Long lists enter by their revisions: hashing every text of a long chat
// and log each frame would cost more than the frame it lets us skip.
void feed_records(core::SipHasher& h, const std::vector<TextRecord>& records) {
    h.write_u64(records.size());
    for (const TextRecord& r : records) h.write_u64(r.revision);
}

void feed(core::SipHasher& h, const CardItem& c) {
    h.write_u32(c.node);
    h.write_u8(static_cast<std::uint8_t>(c.kind));
    feed(h, c.header);
    h.write_f32(c.opacity);
    h.write_text(c.display_name);
    h.write_text(c.folder);
    h.write_bool(c.working);
    h.write_bool(c.notes_open);
    h.write_bool(c.notes_button);
    h.write_u8(c.notes_state);
    h.write_text(c.name);
    h.write_text(c.icon);
    h.write_u64(c.number);
    h.write_u8(static_cast<std::uint8_t>(c.activity));
    h.write_bool(c.focused);
    h.write_bool(c.prompt);
    if (c.prompt) feed(h, c.prompt_rect);
}

void feed(core::SipHasher& h, const StatusModel& s) {
    feed(h, s.item);
    h.write_u64(s.languages ? 1 : 0);
    if (s.languages) {
        h.write_u64(s.languages->languages.size());
        for (const LanguageEntry& l : s.languages->languages) {
            h.write_text(l.name);
            h.write_u64(l.bytes);
            h.write_u32(l.colour);
        }
        h.write_u64(s.languages->files);
        h.write_u64(s.languages->folders);
        h.write_bool(s.languages->read);
    }
    h.write_u64(s.progress ? 1 : 0);
    if (s.progress) {
        h.write_text(s.progress->label);
        h.write_u8(s.progress->percent);
    }
    feed(h, s.row);
    h.write_bool(s.server_box);
    feed(h, s.server);
    h.write_u8(s.environment);
}

void feed(core::SipHasher& h, const NotesModel& n) {
    h.write_text(n.title);
    h.write_text(n.size_text);
    h.write_u64(n.highlights.size());
    for (std::uint32_t c : n.highlights) h.write_u32(c);
    h.write_text(n.line_height);
    h.write_text(n.status);
    h.write_u8(n.status_kind);
    h.write_u64(n.node);
    feed(h, n.rect);
    h.write_bool(n.bold);
    h.write_bool(n.italic);
    h.write_bool(n.underline);
    h.write_u8(n.highlight);
}

// The space view's part; a long thread or log enters by its revision or line
// count, like the other long lists.
void feed(core::SipHasher& h, const SpaceInput& s) {
    const ManagerChatModel& m = s.manager;
    h.write_u64(m.agent_state);
    h.write_u64(m.agent);
    feed(h, m.rect);
    h.write_u64(m.thread ? 1 : 0);
    if (m.thread) h.write_u64(m.thread->size());
    h.write_u64(m.revision);
    h.write_bool(m.installed[0]);
    h.write_bool(m.installed[1]);
    h.write_bool(m.busy);
    h.write_bool(m.fixed);
    h.write_bool(m.read_only);
    h.write_u64(m.models.size());
    for (const ChatModelChoice& choice : m.models) {
        h.write_text(choice.label);
        h.write_text(choice.description);
    }
    h.write_u32(m.model);
    h.write_u32(s.strip.state);
    h.write_u64(s.strip.waiting);
    h.write_text(s.strip.waiting_agent);
    h.write_text(s.strip.label);
    feed(h, s.strip.band);
    h.write_u64(s.strip.first);
    h.write_u64(s.strip.count);
    h.write_u64(s.add_node ? 1 : 0);
    if (s.add_node) {
        h.write_u64(s.add_node->roles.size());
        for (const RoleEntry& r : s.add_node->roles) {
            h.write_text(r.name);
            h.write_text(r.icon);
            feed(h, r.hint);
            h.write_bool(r.usable);
        }
        h.write_i32(s.add_node->x);
        h.write_i32(s.add_node->y);
        feed(h, s.add_node->agent);
        h.write_bool(s.add_node->can_add);
    }
    h.write_u64(s.status ? 1 : 0);
    if (s.status) feed(h, *s.status);
    feed(h, s.grid_header.rect);
    h.write_i32(s.grid_header.layout);
    h.write_u8(s.grid_header.can_add);
    h.write_u64(s.log ? 1 : 0);
    if (s.log) {
        feed(h, s.log->rect);
        h.write_u64(s.log->space);
        h.write_u64(s.log->working);
        h.write_u64(s.log->waiting);
        h.write_u64(s.log->idle);
        h.write_u64(s.log->lines ? s.log->lines->total + 1 : 0);
        h.write_bool(s.log->open);
    }
    h.write_u64(s.cards.size());
    for (const CardItem& c : s.cards) feed(h, c);
    h.write_u64(s.notes ? 1 : 0);
    if (s.notes) feed(h, *s.notes);
    h.write_u64(s.start ? 1 : 0);
    if (s.start) {
        feed(h, s.start->rect);
        h.write_u64(s.start->recent.size());
        for (const RecentWorkspace& r : s.start->recent) {
            h.write_text(r.name);
            h.write_text(r.path);
            h.write_text(r.last_use);
            h.write_bool(r.missing);
        }
        h.write_text(s.start->projects_folder);
        h.write_bool(s.start->opening.has_value());
        if (s.start->opening) h.write_text(*s.start->opening);
    }
    feed(h, s.empty_rect);
    h.write_u8(s.empty_kind);
}

}  // namespace

std::uint64_t fingerprint(const FrameInput& input) {
    core::SipHasher h;
    feed(h, input.flags);
    feed_records(h, input.manager_chat);
    feed_records(h, input.log_lines);
    h.write_i32(input.client_width);
    h.write_i32(input.client_height);
    h.write_f32(input.scale);
    h.write_u64(input.space ? 1 : 0);
    if (input.space) feed(h, *input.space);
    h.write_u64(input.page ? input.page->revision + 1 : 0);
    h.write_u64(input.title_card ? input.title_card->revision + 1 : 0);
    h.write_u64(input.log_panel ? 1 : 0);
    if (input.log_panel) {
        feed(h, input.log_panel->rect);
        h.write_u8(input.log_panel->open);
    }
    // Every colour the theme step reads, so no change of one leaves stale
    // colours on screen.
    const UiColours& c = input.colours;
    for (std::uint32_t colour : {c.ui_background, c.ui_foreground, c.accent, c.border, c.muted, c.header_background,
                                 c.on_accent, c.green})
        h.write_u32(colour);
    return h.finish();
}

}  // namespace views
