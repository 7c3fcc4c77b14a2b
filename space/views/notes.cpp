#include "space/views/notes.h"

#include "space/views/glyphs.h"
#include "space/views/space.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

constexpr float row_height = 40;

void open_row(quorl::Ctx& ctx, float left) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.height = quorl::fixed(row_height);
    row.padding_override[0] = 0.0f;
    row.padding_override[1] = 8.0f;
    row.padding_override[2] = 0.0f;
    row.padding_override[3] = left;
    row.gap = 2;
    row.align = quorl::Align::Center;
    row.clip = true;
    quorl::open_node(ctx, row);
}

void divider(quorl::Ctx& ctx) {
    quorl::spacer(ctx, 6);
    quorl::Style line;
    line.width = quorl::fixed(1);
    line.height = quorl::fixed(18);
    line.background = quorl::theme_marker(8);
    quorl::open_node(ctx, line);
    quorl::end_container(ctx);
    quorl::spacer(ctx, 6);
}

struct Tool {
    std::string_view icon, tooltip, shortcut;
    bool selected;
    act::NoteCommand command;
};

}  // namespace

std::uint32_t current_highlight(const NotesModel& model) {
    if (model.highlight >= 1 && model.highlight <= model.highlights.size()) return model.highlights[model.highlight - 1];
    return model.highlights.empty() ? default_highlight : model.highlights.front();
}

std::uint8_t status_colour(std::uint8_t kind) { return kind == 1 ? 15 : kind == 2 ? 11 : 7; }

void highlight_palette(quorl::Ctx& ctx, const NotesModel& model, std::vector<OverlayAction>& actions) {
    for (std::size_t i = 0; i <= model.highlights.size(); ++i) {
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        quorl::Style box;
        box.direction = quorl::Direction::Stack;
        box.width = quorl::fixed(28);
        box.height = quorl::fixed(28);
        quorl::open_node(ctx, box);
        quorl::Style face;
        face.width = quorl::fill();
        face.height = quorl::fill();
        face.corner_radius = 6;
        face.background = i == 0 ? quorl::theme_marker(8) : quorl::hex(model.highlights[i - 1]);
        const bool chosen = i == model.highlight;
        face.border_width = chosen ? 2.0f : 1.0f;
        face.border_colour = quorl::theme_marker(chosen ? 11 : 8);
        face.align = quorl::Align::Center;
        face.justify = quorl::Justify::Center;
        quorl::open_node(ctx, face);
        if (i == 0) quorl::icon_glyph(ctx, glyph::close, 12, quorl::theme_marker(7));
        quorl::end_container(ctx);
        quorl::ButtonOptions swatch;
        swatch.variant = quorl::kButtonGhost;
        swatch.width = 28;
        swatch.height = 28;
        swatch.tooltip = i == 0 ? "No highlight" : "Highlight";
        if (quorl::label_button(ctx, "##swatch", swatch))
            actions.push_back(act::NoteFormat{act::NoteCommand::Highlight, static_cast<std::uint8_t>(i)});
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
}

void notes_editor(quorl::Ctx& ctx, const NotesModel& model, float scale, std::vector<OverlayAction>& actions,
                  std::vector<HitRegion>& hits, bool& palette_request) {
    quorl::Style panel;
    panel.label = "notes-panel";
    panel.width = quorl::fixed(static_cast<float>(model.rect.w) / scale);
    panel.height = quorl::fixed(static_cast<float>(model.rect.h) / scale);
    quorl::open_node(ctx, panel);
    auto hit = [&] { hit_last(ctx, hits, model.rect); };

    // Header.
    open_row(ctx, 16);
    quorl::icon_glyph(ctx, glyph::note, 14, quorl::theme_marker(7));
    quorl::spacer(ctx, 8);
    quorl::LabelOptions title;
    title.style = quorl::kFontMedium;
    title.size = 13;
    title.width = 1;
    title.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    title.truncate = true;
    quorl::label(ctx, model.title, title);
    quorl::ButtonOptions close;
    close.tooltip = "Close notes";
    close.shortcut = "Esc";
    if (quorl::icon_button(ctx, glyph::close, close)) actions.push_back(act::ToggleNotes{model.node});
    hit();
    quorl::end_container(ctx);

    // Toolbar.
    open_row(ctx, 10);
    auto tool = [&](const Tool& t) {
        quorl::ButtonOptions o;
        o.variant = quorl::kButtonGhost;
        o.tooltip = t.tooltip;
        if (!t.shortcut.empty()) o.shortcut = t.shortcut;
        o.selected = t.selected;
        if (quorl::icon_button(ctx, t.icon, o)) actions.push_back(act::NoteFormat{t.command, 0});
        hit();
    };
    tool({glyph::bold, "Bold", "Ctrl B", model.bold, act::NoteCommand::Bold});
    tool({glyph::italic, "Italic", "Ctrl I", model.italic, act::NoteCommand::Italic});
    tool({glyph::underline, "Underline", "Ctrl U", model.underline, act::NoteCommand::Underline});
    divider(ctx);
    tool({glyph::smaller, "Smaller text", "", false, act::NoteCommand::Smaller});
    quorl::Style size_box;
    size_box.min_width = 26;
    size_box.align = quorl::Align::Center;
    size_box.justify = quorl::Justify::Center;
    quorl::open_node(ctx, size_box);
    quorl::LabelOptions size;
    size.size = 12;
    size.colour = quorl::theme_marker(6);
    quorl::label(ctx, model.size_text, size);
    quorl::end_container(ctx);
    tool({glyph::plus, "Larger text", "", false, act::NoteCommand::Larger});
    divider(ctx);
    {
        quorl::Style box;
        box.direction = quorl::Direction::Stack;
        box.width = quorl::fixed(34);
        box.height = quorl::fixed(30);
        box.align = quorl::Align::Center;
        box.justify = quorl::Justify::End;
        quorl::open_node(ctx, box);
        const std::uint32_t popup = quorl::id_from_label(ctx, "note_palette");
        quorl::ButtonOptions a;
        a.variant = quorl::kButtonGhost;
        a.width = 34;
        a.tooltip = "Highlight";
        a.selected = quorl::popup_open(ctx, popup);
        if (quorl::label_button(ctx, "A##highlight", a)) palette_request = true;
        const std::uint32_t button = ctx.last_interactive_id;
        hit();
        quorl::Style bar;
        bar.width = quorl::fixed(14);
        bar.height = quorl::fixed(3);
        bar.corner_radius = 1.5f;
        bar.background = quorl::hex(current_highlight(model));
        quorl::open_node(ctx, bar);
        quorl::end_container(ctx);
        quorl::end_container(ctx);
        if (palette_request) {
            quorl::set_popup_open(ctx, popup, true);
            palette_request = false;
        }
        quorl::PopupShow show;
        show.popup_id = popup;
        show.anchor_id = button;
        if (quorl::begin_popup(ctx, show).visible) {
            quorl::Style row;
            row.direction = quorl::Direction::Row;
            row.gap = 4;
            quorl::open_node(ctx, row);
            highlight_palette(ctx, model, actions);
            quorl::end_container(ctx);
            quorl::end_popup(ctx);
        }
    }
    divider(ctx);
    quorl::ButtonOptions line;
    line.variant = quorl::kButtonGhost;
    line.trailing_icon = glyph::chevron;
    line.tooltip = "Line height: click for the next";
    if (quorl::label_button(ctx, "Line " + model.line_height + "##line", line)) actions.push_back(act::NoteFormat{act::NoteCommand::LineHeight, 0});
    hit();
    quorl::end_container(ctx);

    quorl::fill_spacer(ctx);

    // Footer.
    open_row(ctx, 16);
    quorl::LabelOptions status;
    status.size = 12;
    status.colour = quorl::theme_marker(status_colour(model.status_kind));
    status.width = 1;
    status.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    status.truncate = true;
    quorl::label(ctx, model.status, status);
    quorl::ButtonOptions save;
    save.variant = quorl::kButtonPrimary;
    save.tooltip = "Save the space, and the note with it";
    save.shortcut = "Ctrl S";
    if (quorl::label_button(ctx, "Save", save)) actions.push_back(act::SaveSpace{model.node});
    hit();
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace views
