#include "space/views/agents.h"

#include <algorithm>

#include "space/views/glyphs.h"
#include "ui/quorl.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/people.h"
#include "ui/widgets/card.h"

namespace views {

namespace {

constexpr std::string_view full_names[] = {"Claude Code", "Codex"};

bool installed(const ViewFlags& f, std::uint32_t agent) { return agent == 0 ? f.claude_installed : f.codex_installed; }

std::string_view environment_name(std::uint8_t environment) { return environment == 2 ? "Prod" : "Staging"; }

}  // namespace

std::vector<AgentRow> agent_rows(const ViewFlags& f) {
    std::vector<AgentRow> rows;
    for (std::uint32_t agent : {0u, 1u}) {
        const bool is_installed = installed(f, agent);
        rows.push_back({agent, full_names[agent], is_installed ? "Installed" : "Install", !is_installed, false});
    }
    return rows;
}

bool agent_menu_items(quorl::Ctx& ctx, const ViewFlags& f, std::vector<OverlayAction>& actions) {
    for (const AgentRow& row : agent_rows(f)) {
        quorl::MenuItemOptions o;
        o.icon = row.enabled ? glyph::install : glyph::agent;
        o.shortcut = row.right;
        o.disabled = !row.enabled;
        o.checked = row.checked;
        if (quorl::menu_item(ctx, row.label, o))
            actions.push_back(act::OpenAgent{false, 0, static_cast<core::AgentKind>(row.agent)});
    }
    quorl::menu_separator(ctx);
    quorl::MenuItemOptions custom;
    custom.icon = glyph::custom;
    custom.shortcut = "Soon";
    custom.disabled = true;
    quorl::menu_item(ctx, "Custom\xE2\x80\xA6", custom);
    return false;
}

void working_agents_stack(quorl::Ctx& ctx, const std::vector<std::string>& names) {
    std::vector<quorl::StackPerson> people;
    for (const std::string& name : names) people.push_back({name});
    quorl::avatar_stack(ctx, "agents", people, 3, 24);
}

std::string upcoming_title(std::uint8_t environment) { return std::string(environment_name(environment)) + " is upcoming"; }

std::string upcoming_text(std::uint8_t environment) {
    std::string lower = environment == 2 ? "prod" : "staging";
    return "Connect your " + lower +
           " server here to watch its services, deploys, checks and certificate, and to work on it with the AI. It "
           "comes in a later version: terminals and agents stay on Local for now.";
}

void upcoming_environment(quorl::Ctx& ctx, std::uint8_t environment, bool& back_to_local) {
    quorl::BadgeOptions badge;
    badge.icon = glyph::upcoming;
    quorl::badge(ctx, "Upcoming", badge);
    quorl::EmptyStateOptions empty;
    empty.icon = environment == 2 ? glyph::prod : glyph::staging;
    const std::string text = upcoming_text(environment);
    empty.description = text;
    quorl::empty_state(ctx, upcoming_title(environment), empty);
    quorl::ButtonOptions back;
    back.icon = glyph::back;
    back.size = quorl::kSizeSmall;
    back.variant = quorl::kButtonOutline;
    if (quorl::label_button(ctx, "Back to Local", back)) back_to_local = true;
}

void server_box(quorl::Ctx& ctx, const core::Rect& box, float radius, float scale, std::uint8_t environment,
                bool& back_to_local) {
    const float s = scale > 0 ? scale : 1.0f;
    quorl::Style outer;
    outer.width = quorl::fixed(static_cast<float>(box.w) / s);
    outer.height = quorl::fixed(static_cast<float>(box.h) / s);
    outer.corner_radius = radius;
    quorl::column(ctx, outer);
    quorl::Style inner;
    inner.width = quorl::fill();
    inner.height = quorl::fill();
    inner.background = quorl::theme_marker(1);
    inner.padding = 24;
    inner.gap = 16;
    quorl::column(ctx, inner);
    upcoming_environment(ctx, environment, back_to_local);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace views
