#include "space/views/logpanel.h"

#include "space/views/glyphs.h"
#include "space/views/space.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/logview.h"

namespace views {

namespace {
constexpr float kCountsLineHeight = 1.2f;
}  // namespace

std::string activity_counts(std::uint64_t working, std::uint64_t waiting, std::uint64_t idle) {
    return std::to_string(working) + " working  \xC2\xB7  " + std::to_string(waiting) + " waiting  \xC2\xB7  " +
           std::to_string(idle) + " idle";
}

std::string session_log_id(std::uint64_t space) { return "session-log-" + std::to_string(space); }

void place_log_panel(quorl::Ctx& ctx, const LogPanelModel& model, float scale, std::vector<OverlayAction>& actions,
                     std::vector<HitRegion>& hits) {
    place_at(ctx, model.rect, scale);
    quorl::Style panel;
    panel.label = "workspace-session-log";
    panel.width = quorl::fixed(static_cast<float>(model.rect.w) / scale);
    panel.height = quorl::fixed(static_cast<float>(model.rect.h) / scale);
    panel.background = quorl::theme_marker(2);
    panel.corner_radius = 12 - 1 / scale;
    panel.clip = true;
    const std::uint32_t id = quorl::open_node(ctx, panel);

    quorl::Style header;
    header.direction = quorl::Direction::Row;
    header.width = quorl::fill();
    header.height = quorl::fixed(log_header_height);
    header.padding_x = 8;
    header.gap = 8;
    header.align = quorl::Align::Center;
    quorl::open_node(ctx, header);
    quorl::ButtonOptions fold;
    fold.icon = model.open ? glyph::chevron : glyph::expand;
    fold.variant = quorl::kButtonGhost;
    fold.size = quorl::kSizeSmall;
    if (quorl::label_button(ctx, "Log & Stats", fold)) actions.push_back(act::ToggleLog{});
    quorl::end_container(ctx);
    if (model.open) {
        // The counts take a line of their own under the header: beside the
        // button a panel as narrow as the default window's cuts them.
        quorl::Style line;
        line.direction = quorl::Direction::Row;
        line.width = quorl::fill();
        line.padding_x = 12;
        line.padding_bottom = 6;
        quorl::open_node(ctx, line);
        quorl::LabelOptions counts;
        counts.size = 12;
        counts.colour = quorl::theme_marker(6);
        counts.width_kind = 1;
        counts.line_height = kCountsLineHeight;
        quorl::label(ctx, activity_counts(model.working, model.waiting, model.idle), counts);
        quorl::end_container(ctx);
    }

    if (model.lines) {
        quorl::LogViewOptions view;
        view.font_size = 11;
        view.height = -1;
        view.compact = true;
        view.clip_lines = true;
        quorl::log_view(ctx, session_log_id(model.space), model.lines.get(), view);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    hits.push_back({id, model.rect});
}

bool sample_alert_banner(quorl::Ctx& ctx, const quorl::Style& placed, const SampleAlertBanner& in) {
    if (!in.shown || !*in.shown) return false;
    quorl::Style column = placed;
    column.label = "alert-banner";
    column.width = quorl::fixed(static_cast<float>(in.width) / in.scale);
    column.clip = true;
    if (in.framed) {
        column.background = quorl::theme_marker(2);
        column.border_width = 1;
        column.border_colour = quorl::theme_marker(8);
        column.corner_radius = 10;
    }
    quorl::open_node(ctx, column);
    // A banner takes the clicks on it, its empty parts too: it lies over
    // the page, whose controls must not answer through it.
    quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kOpaque;
    quorl::BannerOptions banner;
    banner.icon = glyph::alert;
    banner.action = "Mark handled";
    const bool handled = quorl::banner(ctx, sample_alert_text, nullptr, banner);
    quorl::end_container(ctx);
    if (handled) *in.shown = false;
    return handled;
}

}  // namespace views
