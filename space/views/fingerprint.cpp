#include "space/views/fingerprint.h"

#include "space/views/siphash.h"

namespace views {

namespace {

void feed(SipHasher& h, const std::optional<std::string>& text) {
    h.write_u64(text ? 1 : 0);
    if (text) h.write_text(*text);
}

void feed(SipHasher& h, const std::vector<std::string>& texts) {
    h.write_u64(texts.size());
    for (const std::string& t : texts) h.write_text(t);
}

void feed(SipHasher& h, const PixelRect& r) {
    h.write_i32(r.x);
    h.write_i32(r.y);
    h.write_i32(r.w);
    h.write_i32(r.h);
}

void feed(SipHasher& h, const TabItem& tab) {
    h.write_text(tab.name);
    h.write_u64(tab.id);
    h.write_bool(tab.active);
    h.write_bool(tab.waiting);
    h.write_bool(tab.page_waiting);
    h.write_text(tab.waiting_agent);
}

void feed(SipHasher& h, const ViewFlags& f) {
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
}

// Long lists enter by their revisions: hashing every text of a long chat
// and log each frame would cost more than the frame it lets us skip.
void feed_records(SipHasher& h, const std::vector<TextRecord>& records) {
    h.write_u64(records.size());
    for (const TextRecord& r : records) h.write_u64(r.revision);
}

}  // namespace

std::uint64_t fingerprint(const FrameInput& input) {
    SipHasher h;
    feed(h, input.flags);
    feed_records(h, input.manager_chat);
    feed_records(h, input.log_lines);
    h.write_i32(input.client_width);
    h.write_i32(input.client_height);
    h.write_f32(input.scale);
    h.write_u64(input.page ? input.page->revision + 1 : 0);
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
