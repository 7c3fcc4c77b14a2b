/*
 * Turns the installation flags into menu rows and buttons for two agents, and draws the page shown
 * in place of a server environment. Nothing is started here: a click appends an act::OpenAgent to
 * the caller's list or sets the caller's back_to_local. agent_rows decides what a menu offers and
 * agent_menu_items draws it, both for a menu without a target and for the one beside a card's
 * button. The card's button takes its agent from shown_agent and records its hit regions as it is
 * built. Rectangles come in pixels and are divided by the scale before they are used as layout
 * sizes.
 */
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

// Indexed by agent number without a bounds check, so only 0 and 1 may reach these tables. The same
// numbers are cast to core::AgentKind, so their order has to agree with that enum.
constexpr std::string_view full_names[] = {"Claude Code", "Codex"};
constexpr std::string_view short_names[] = {"Claude", "Codex"};

// Any number other than 0 is answered with the Codex flag.
bool installed(const ViewFlags& f, std::uint32_t agent) { return agent == 0 ? f.claude_installed : f.codex_installed; }

// 2 is act::Environment::Prod; every other value, Local's 0 included, is named Staging, so callers
// should pass only 1 or 2.
std::string_view environment_name(std::uint8_t environment) { return environment == 2 ? "Prod" : "Staging"; }

// Takes the id of the widget built last, so it has to be called directly after the widget it is
// meant for.
void register_hit(quorl::Ctx& ctx, std::vector<HitRegion>& hits, const core::Rect& clip) {
    hits.push_back({ctx.last_interactive_id, clip});
}

}  // namespace

// With only Claude Code installed, the call without a target gives a disabled "Installed" row and
// an enabled "Install" row for Codex; with a target it gives the single row "Open". With a target
// and no agent installed the result is empty. The labels are views of string literals, so the rows
// may outlive the call.
std::vector<AgentRow> agent_rows(const ViewFlags& f, const std::optional<AgentTarget>& target) {
    std::vector<AgentRow> rows;
    for (std::uint32_t agent : {0u, 1u}) {
        const bool is_installed = installed(f, agent);
        if (!target) {
            rows.push_back({agent, full_names[agent], is_installed ? "Installed" : "Install", !is_installed, false});
        } else if (is_installed) {
            rows.push_back({agent, full_names[agent], "Open", true, target->agent == agent});
        }
    }
    return rows;
}

bool agent_menu_items(quorl::Ctx& ctx, const ViewFlags& f, const std::optional<AgentTarget>& target,
                      std::vector<OverlayAction>& actions) {
    for (const AgentRow& row : agent_rows(f, target)) {
        quorl::MenuItemOptions o;
        // The install icon appears only on a row that can be clicked to install; an installed
        // agent and every row of a card's menu get the agent icon.
        o.icon = target || !row.enabled ? glyph::agent : glyph::install;
        o.shortcut = row.right;
        o.disabled = !row.enabled;
        o.checked = row.checked;
        // Installing and opening raise the same action. They are told apart by has_target, which
        // is false when the menu has no card; the id is then just 0.
        if (quorl::menu_item(ctx, row.label, o))
            actions.push_back(act::OpenAgent{target.has_value(), target ? target->id : 0, static_cast<core::AgentKind>(row.agent)});
    }
    quorl::menu_separator(ctx);
    quorl::MenuItemOptions custom;
    custom.icon = glyph::custom;
    custom.shortcut = "Soon";
    custom.disabled = true;
    quorl::menu_item(ctx, "Custom\xE2\x80\xA6", custom);
    return false;
}

// The preferred agent wins only while it is installed; otherwise Claude Code comes before Codex.
// Preferring 1 with only Claude Code present gives 0. The range test comes before the cast, so a
// preference above 1 falls through to that order.
std::optional<std::uint32_t> shown_agent(const ViewFlags& f) {
    if (f.preferred_agent <= 1 && installed(f, static_cast<std::uint32_t>(f.preferred_agent)))
        return static_cast<std::uint32_t>(f.preferred_agent);
    if (f.claude_installed) return 0;
    if (f.codex_installed) return 1;
    return std::nullopt;
}

// 30 pixels at scale 1.5 give 20 units; 60 pixels at scale 1 are held to 26, and 10 are raised to
// 18. A scale of 0 or less counts as 1, which avoids dividing by zero.
float agent_button_height(std::int32_t prompt_pixels, float scale) {
    return std::clamp(static_cast<float>(prompt_pixels) / (scale > 0 ? scale : 1.0f), 18.0f, 26.0f);
}

namespace {

// The agent's button, then the menu of the other agents to open here; both
// take the pointer inside the prompt rectangle only.
void agent_button(quorl::Ctx& ctx, std::uint32_t agent, float height, bool hovered, std::vector<OverlayAction>& actions,
                  std::uint64_t node, std::vector<HitRegion>& hits, const core::Rect& prompt, const ViewFlags& f) {
    quorl::ButtonOptions b;
    b.icon = glyph::agent;
    b.size = quorl::kSizeSmall;
    b.variant = quorl::kButtonGhost;
    b.height = height;
    b.text_colour = quorl::theme_marker(hovered ? 11 : 7);
    const std::string tip = "Open " + std::string(full_names[agent]) + " here";
    b.tooltip = tip;
    // The part from "##" on is an id and not shown, so the button reads just "Claude" or "Codex"
    // and the tooltip carries the full name.
    if (quorl::label_button(ctx, std::string(short_names[agent]) + "##agent", b))
        actions.push_back(act::OpenAgent{true, node, static_cast<core::AgentKind>(agent)});
    register_hit(ctx, hits, prompt);
    quorl::MenuButtonOptions menu;
    menu.icon = glyph::chevron;
    menu.icon_only = true;
    menu.size = quorl::kSizeSmall;
    menu.variant = quorl::kButtonGhost;
    menu.popup_width = 240;
    const bool open = quorl::menu_button(ctx, "Choose coding agent", menu).visible;
    // Registered before the menu's items are built, since an item would otherwise be the last
    // interactive widget and the chevron would get no region.
    register_hit(ctx, hits, prompt);
    // The popup is filled and ended only when it is visible. The shown agent goes in as the
    // target's current one, so its row is the checked one.
    if (open) {
        agent_menu_items(ctx, f, AgentTarget{node, agent}, actions);
        quorl::end_popup(ctx);
    }
}

}  // namespace

bool card_agent_chooser(quorl::Ctx& ctx, std::uint64_t node, const core::Rect& prompt, const ViewFlags& f, float scale,
                        std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits) {
    const std::optional<std::uint32_t> agent = shown_agent(f);
    // Leaves before anything is opened or registered, so the caller has no container to close in
    // this case.
    if (!agent) return true;
    // This row is not laid out yet, so hovering is judged by the rectangle already stored for its
    // label. The label set on the row below has to stay the same as the one looked up here. An
    // empty rectangle counts as not hovered.
    const quorl::Rect last = quorl::rect_of(ctx, quorl::id_from_label(ctx, "agent"));
    const bool hovered = last.width > 0 && last.height > 0 && ctx.mouse_x >= last.x && ctx.mouse_y >= last.y &&
                         ctx.mouse_x < last.x + last.width && ctx.mouse_y < last.y + last.height;
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.label = "agent";
    quorl::row(ctx, row);
    agent_button(ctx, *agent, agent_button_height(prompt.h, scale), hovered, actions, node, hits, prompt, f);
    quorl::end_container(ctx);
    return false;
}

void card_prompt_bar(quorl::Ctx& ctx, std::uint64_t node, const core::Rect& prompt, const ViewFlags& f, float scale,
                     std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits) {
    quorl::Style bar;
    const float s = scale > 0 ? scale : 1.0f;
    bar.width = quorl::fixed(static_cast<float>(prompt.w) / s);
    bar.height = quorl::fixed(static_cast<float>(prompt.h) / s);
    bar.padding = 8;
    bar.align = quorl::Align::Center;
    bar.justify = quorl::Justify::Center;
    quorl::column(ctx, bar);
    // The result is not needed: with no agent installed the bar stays empty but keeps its size.
    card_agent_chooser(ctx, node, prompt, f, scale, actions, hits);
    quorl::end_container(ctx);
}

void working_agents_stack(quorl::Ctx& ctx, const std::vector<std::string>& names) {
    std::vector<quorl::StackPerson> people;
    for (const std::string& name : names) people.push_back({name});
    quorl::avatar_stack(ctx, "agents", people, 3, 24);
}

std::string upcoming_title(std::uint8_t environment) { return std::string(environment_name(environment)) + " is upcoming"; }

// Has its own lower-case names because the word stands in the middle of a sentence, unlike in the
// title.
std::string upcoming_text(std::uint8_t environment) {
    std::string lower = environment == 2 ? "prod" : "staging";
    return "Connect your " + lower +
           " server here to watch its services, deploys, checks and certificate, and to work on it with the AI. It "
           "comes in a later version: terminals and agents stay on Local for now.";
}

// Sets back_to_local on a click but never clears it, so the caller has to start with false.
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

// The outer column carries the fixed size and the corner radius, the inner one the background and
// padding. Only the box is divided by the scale; the radius is used as given.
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
