#include <algorithm>
#include <cmath>

#include "core/siphash.h"
#include "space/bench/bench.h"
#include "space/bench/glyphs.h"
#include "space/checks/env.h"
#include "space/checks/gestures.h"
#include "space/checks/runner.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/nodes.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/select.h"

namespace bench {

namespace {

using checks::ChecksState;
using checks::Endpoint;

constexpr std::string_view kNoRoutes =
    "No route was found. Routes are read from Express, Fastify, Hono and Koa calls, FastAPI and Flask decorators, "
    "Django's urls.py, Next.js and SvelteKit route files, and Axum and Actix.";

void ask_frame_within(quorl::Ctx& ctx, float seconds) {
    if (ctx.repaint_delay < 0 || ctx.repaint_delay > seconds) ctx.repaint_delay = seconds;
}

// Loads endpoint i into the request editor unless its panel shows it
// already, and selects it.
void open_endpoint(ChecksState& state, std::size_t i) {
    const Endpoint& e = state.bench.map.endpoints[i];
    const std::string key = checks::endpoint_key(e);
    if (state.view.selected != key || state.view.step) {
        state.answer.reset();
        const std::string_view m = e.method;
        const bool other = m == "POST" || m == "PUT" || m == "PATCH" || m == "DELETE" || m == "HEAD" || m == "OPTIONS";
        state.editor.method = other ? checks::method_index(m) : 0;
        state.editor.url = e.path;
        state.selected_request.reset();
    }
    state.view.selected = key;
    state.view.step.reset();
}

std::string status_colour_text(const checks::EndpointStatus& status) { return status.text; }

quorl::Colour status_colour(std::uint8_t kind) {
    switch (kind) {
        case 1: return quorl::theme_marker(18);
        case 2: return quorl::theme_marker(15);
        case 4: return quorl::theme_marker(17);
        default: return quorl::theme_marker(7);
    }
}

// A node's body: the method, its status, and Open the request / Send it.
// Gives 1 for open, 2 for send.
int node_body(quorl::Ctx& ctx, const Endpoint& e, const checks::EndpointStatus& status, ApiState api, bool busy) {
    int pressed = 0;
    quorl::begin_node_body(ctx);
    quorl::Style body;
    body.width = quorl::fill();
    body.padding_x = 8;
    body.padding_y = 4;
    body.gap = 4;
    quorl::column(ctx, body);
    quorl::Style line;
    line.width = quorl::fill();
    line.gap = 6;
    line.align = quorl::Align::Center;
    quorl::row(ctx, line);
    method_badge(ctx, e.method);
    quorl::LabelOptions text;
    text.size = 11;
    text.colour = status_colour(status.kind);
    text.truncate = true;
    text.width = 1;
    text.width_kind = 1;
    quorl::label(ctx, status_colour_text(status), text);
    quorl::ButtonOptions open;
    open.tooltip = "Open the request";
    open.size = quorl::kSizeSmall;
    if (quorl::icon_button(ctx, glyph(kIconOpen), open)) pressed = 1;
    quorl::ButtonOptions send;
    send.tooltip = api == ApiState::stopped ? "Start the API and send it" : "Send it";
    send.size = quorl::kSizeSmall;
    send.disabled = busy || (api == ApiState::none && !(e.path.size() >= 4 && e.path.starts_with("http")));
    if (quorl::icon_button(ctx, glyph(kIconSend), send)) pressed = 2;
    quorl::end_container(ctx);
    std::vector<std::string> names;
    for (std::string_view piece : checks::path_pieces(e.path))
        if (checks::is_path_parameter(piece)) names.push_back(checks::param_name(piece));
    if (!names.empty()) {
        std::string joined;
        for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + n;
        quorl::LabelOptions params;
        params.size = 11;
        params.style = quorl::kFontMono;
        params.colour = quorl::theme_marker(7);
        quorl::label(ctx, "Path: " + joined, params);
    }
    quorl::end_container(ctx);
    quorl::end_node_body(ctx);
    return pressed;
}

void header(quorl::Ctx& ctx, ChecksState& state, const BenchInputs& in, bool& close, Requests& out) {
    const checks::BenchState& bench = state.bench;
    quorl::Style row;
    row.label = "bench-header";
    row.width = quorl::fill();
    row.height = quorl::fixed(kHeaderHeight);
    row.padding_x = 14;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::text(ctx, glyph(kIconApi), 4, 16, quorl::theme_marker(6), false);
    quorl::text(ctx, "API", 1, 14, quorl::theme_marker(5), false);
    std::string summary = std::to_string(bench.map.endpoints.size()) + " endpoints";
    if (!bench.checks.checks.empty()) summary += " \xC2\xB7 checks: " + checks::checks_summary(bench.checks);
    if (!bench.flows.empty()) summary += " \xC2\xB7 flows: " + checks::flows_summary(bench.flows);
    quorl::LabelOptions muted;
    muted.size = 12;
    muted.colour = quorl::theme_marker(7);
    muted.truncate = true;
    muted.width = 1;
    muted.width_kind = 1;
    quorl::label(ctx, summary, muted);

    // The env file the {{env.NAME}} values come from.
    {
        std::vector<std::string_view> names(bench.env_files.begin(), bench.env_files.end());
        std::int32_t chosen = -1;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == bench.layout.env) chosen = std::int32_t(i);
        quorl::SelectOptions env_file;
        env_file.width = 170;
        env_file.width_kind = std::uint8_t(quorl::SizeKind::Fixed) + 1;
        env_file.placeholder = names.empty() ? "No .env file" : "Environment";
        env_file.disabled = names.empty();
        if (quorl::select(ctx, "api-env", names, chosen, env_file) && chosen >= 0 && std::size_t(chosen) < names.size()) {
            state.bench.layout.env = std::string(names[std::size_t(chosen)]);
            out.push_back(checks::SaveFlows{});
        }
        quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "api-env"), "Local: the {{env.X}} values come from this file");
    }
    // The env values the flows use, secrets as bullets.
    std::size_t unset = 0;
    for (const checks::EnvVar& var : bench.env_vars) unset += var.value ? 0 : 1;
    std::string env_label = bench.env_vars.empty() ? "No values used"
                            : unset > 0 ? std::to_string(unset) + " of " + std::to_string(bench.env_vars.size()) + " not set"
                                        : std::to_string(bench.env_vars.size()) + " values";
    quorl::ButtonOptions env;
    env.variant = quorl::kButtonGhost;
    env.size = quorl::kSizeSmall;
    const std::string env_icon = glyph(unset > 0 ? kIconEnvMissing : kIconEnv);
    if (quorl::button(ctx, env_label, std::string_view(env_icon), env)) quorl::toggle_popup(ctx, "api-env-values");
    quorl::PopupOptions pop;
    pop.width = 320;
    pop.gap = 6;
    if (quorl::popup(ctx, "api-env-values", pop)) {
        quorl::LabelOptions title;
        title.size = 12;
        title.style = quorl::kFontMedium;
        quorl::label(ctx, "Used by the flows, from " + bench.layout.env, title);
        if (bench.env_vars.empty()) quorl::label(ctx, "No step uses {{env.NAME}} yet.", muted);
        for (const checks::EnvVar& var : bench.env_vars) {
            quorl::Style line;
            line.width = quorl::fill();
            line.gap = 8;
            quorl::row(ctx, line);
            quorl::LabelOptions name;
            name.size = 12;
            name.style = quorl::kFontMono;
            quorl::label(ctx, var.name, name);
            if (var.value) {
                quorl::LabelOptions value = muted;
                value.truncate = false;
                value.width_kind = 0;
                quorl::label(ctx, checks::value_display(var.name, *var.value), value);
            } else {
                quorl::BadgeOptions not_set;
                not_set.tone = quorl::kToneWarning;
                quorl::badge(ctx, "Not set", not_set);
            }
            quorl::end_container(ctx);
        }
        quorl::end_popup(ctx);
    }

    bool on_ready = bench.checks.on_ready;
    if (quorl::toggle_switch(ctx, "Check on each Ready", on_ready)) out.push_back(checks::SetOnReady{on_ready});
    if (!state.bench_run) {
        quorl::ButtonOptions run;
        run.size = quorl::kSizeSmall;
        run.tooltip = in.api == ApiState::none ? "No service runs the API: add its command under Site in the App Manager"
                                               : "Every check, then every flow, one at a time";
        const bool any_flow = std::any_of(bench.flows.begin(), bench.flows.end(),
                                          [](const checks::Flow& f) { return !f.steps.empty(); });
        run.disabled = in.api == ApiState::none || (bench.checks.checks.empty() && !any_flow);
        const std::string icon = glyph(kIconRun);
        if (quorl::button(ctx, in.api == ApiState::stopped ? "Start and run all" : "Run all", std::string_view(icon), run))
            out.push_back(checks::RunAll{});
    } else {
        quorl::label(ctx, checks::run_status_text(checks::run_status(*state.bench_run)), muted);
        quorl::ButtonOptions cancel;
        cancel.size = quorl::kSizeSmall;
        if (quorl::label_button(ctx, "Cancel", cancel)) out.push_back(checks::CancelRun{});
        ask_frame_within(ctx, 0.25f);
    }
    quorl::ButtonOptions shut;
    shut.tooltip = "Close (Esc)";
    if (quorl::icon_button(ctx, glyph(kIconClose), shut)) close = true;
    quorl::end_container(ctx);
}

void api_map(quorl::Ctx& ctx, ChecksState& state, const BenchInputs& in, float width, float height, Requests& out) {
    checks::BenchState& bench = state.bench;
    checks::ApiMap& map = bench.map;
    checks::BenchLayout& layout = bench.layout;
    if (map.endpoints.empty()) {
        quorl::Style box;
        box.width = quorl::fill();
        box.height = quorl::fill();
        box.align = quorl::Align::Center;
        box.justify = quorl::Justify::Center;
        quorl::column(ctx, box);
        quorl::EmptyStateOptions empty;
        const std::string icon = glyph(kIconApi);
        empty.icon = icon;
        empty.description = in.routes ? kNoRoutes : "Reading the routes from the code\xE2\x80\xA6";
        quorl::empty_state(ctx, "No API routes", empty);
        quorl::end_container(ctx);
        return;
    }
    if (layout.zoom <= 0) {
        layout.view_x = kDefaultPanX;
        layout.view_y = kDefaultPanY;
        layout.zoom = kDefaultZoom;
    }
    std::optional<std::uint32_t> focus_node;
    if (state.view.focus) {
        const std::size_t i = *state.view.focus;
        state.view.focus.reset();
        if (i < map.positions.size()) {
            const float z = std::max(layout.zoom, kMinZoom);
            layout.view_x = (width - 342) / 2 + 342 - z * (map.positions[i].x + 125);
            layout.view_y = 0.4f * height - z * (map.positions[i].y + 40);
            focus_node = checks::endpoint_node_id(i);
            state.view.map_dirty = true;
        }
    }
    const float view_x = layout.view_x, view_y = layout.view_y, zoom = layout.zoom;
    const std::vector<checks::NodePosition> before = map.positions;
    const bool busy = state.bench_run.has_value();

    quorl::NodeEditorView view{layout.view_x, layout.view_y, layout.zoom};
    quorl::NodeEditorOptions options;
    options.width = 1;
    options.width_kind = std::uint8_t(quorl::SizeKind::Fill);
    options.height = 1;
    options.height_kind = std::uint8_t(quorl::SizeKind::Fill);
    options.min_zoom = kMinZoom;
    options.max_zoom = kMaxZoom;
    options.minimap = width >= 700;
    options.dim_unrelated_edges = map.links.size() > 40;
    if (!quorl::node_editor(ctx, kMapEditor, view, options)) return;
    bool changed = false;
    std::optional<std::pair<std::size_t, int>> pressed;
    const float z = view.zoom > 0 ? view.zoom : 1;
    for (std::size_t i = 0; i < map.endpoints.size(); ++i) {
        const Endpoint& e = map.endpoints[i];
        checks::NodePosition& at = map.positions[i];
        const std::uint8_t kind = i < map.statuses.size() ? map.statuses[i].kind : 0;
        quorl::NodeOptions node;
        node.width = checks::kNodeWidth;
        node.min_height = checks::kMapNodeHeight;
        const std::string icon = glyph(e.file.empty() ? kIconNotInCode : kIconApi);
        node.icon = icon;
        node.colour = kind == 1 ? 1 : kind == 2 ? 2 : kind == 4 ? 4 : 0;
        node.dashed_outline = i < map.suggested_only.size() && map.suggested_only[i];
        const std::string title = checks::shorten_text(e.path, kTitleLimit) + "##" + checks::endpoint_key(e);
        quorl::begin_node(ctx, checks::endpoint_node_id(i), at.x, at.y, title, node);
        quorl::input_port(ctx, checks::endpoint_input_pin(i), "");
        quorl::output_port(ctx, checks::endpoint_output_pin(i), "");
        const float sx = at.x * z + view.pan_x, sy = at.y * z + view.pan_y;
        const bool near = sx < width + kVisibleMargin && sy < height + kVisibleMargin &&
                          sx + checks::kNodeWidth * z > -kVisibleMargin && sy + kNodeHeight * z > -kVisibleMargin;
        if (z >= kBodyZoom && near) {
            quorl::push_id(ctx, checks::endpoint_node_id(i));
            static const checks::EndpointStatus not_run;
            const int press = node_body(ctx, e, i < map.statuses.size() ? map.statuses[i] : not_run, in.api, busy);
            quorl::pop_id(ctx);
            if (press) pressed = std::pair{i, press};
        }
        quorl::end_node(ctx);
    }
    for (const checks::MapLink& link : map.links) {
        quorl::EdgeOptions edge;
        edge.end_marker = quorl::kMarkerArrow;
        edge.dashed = !link.flow_step;
        quorl::edge(ctx, link.id, checks::endpoint_output_pin(link.from), checks::endpoint_input_pin(link.to), link.label,
                    edge);
    }
    const std::optional<std::string> selected_flow =
        state.view.step ? std::optional<std::string>(state.view.step->first) : std::nullopt;
    while (std::optional<std::pair<std::uint32_t, std::uint32_t>> drawn = quorl::take_connection(ctx))
        changed |= checks::apply_drawn_link(bench.flows, map, selected_flow, drawn->first, drawn->second);
    while (std::optional<std::uint32_t> removed = quorl::take_removed_edge(ctx))
        changed |= checks::apply_removed_link(bench.flows, map, *removed);
    while (quorl::take_deleted_node(ctx)) {
    }
    quorl::end_node_editor(ctx);
    layout.view_x = view.pan_x;
    layout.view_y = view.pan_y;
    layout.zoom = view.zoom;
    if (focus_node) quorl::select_node(ctx, kMapEditor, *focus_node);

    if (map.positions != before || layout.view_x != view_x || layout.view_y != view_y || layout.zoom != zoom)
        state.view.map_dirty = true;
    if (state.view.map_dirty && !ctx.buttons_down[0] && !ctx.buttons_down[1] && !ctx.buttons_down[2]) {
        state.view.map_dirty = false;
        for (std::size_t i = 0; i < std::min(map.endpoints.size(), map.positions.size()); ++i)
            layout.nodes[checks::endpoint_key(map.endpoints[i])] = map.positions[i];
        changed = true;
    }
    if (pressed) {
        open_endpoint(state, pressed->first);
        if (pressed->second == 2) out.push_back(checks::SendRequest{});
        ctx.repaint_requested = true;
    }
    if (changed) out.push_back(checks::SaveFlows{});
}

}  // namespace

std::optional<checks::RunView> run_view(const ChecksState& state) {
    if (!state.bench_run) return std::nullopt;
    checks::RunView run;
    run.progress = state.bench_run->id * 1'000'003u + state.bench_run->progress;
    if (state.bench_run->flow) {
        run.flow = state.bench_run->flow->first;
        run.step = state.bench_run->flow->second + 1;
    }
    return run;
}

void refresh_map(ChecksState& state, const BenchInputs& in) {
    checks::BenchState& bench = state.bench;
    static const std::vector<scan::Route> none;
    const std::vector<checks::Request> check_requests = checks::check_requests(bench.checks);
    checks::rebuild_api_map(bench.map, bench.layout, in.routes ? *in.routes : none, bench.flows, check_requests);
    checks::endpoint_statuses(bench.map, bench.checks.checks, bench.flows, run_view(state));
}

void bench_view(quorl::Ctx& ctx, ChecksState& state, const BenchInputs& in, float width, float height, Requests& out) {
    refresh_map(state, in);
    quorl::Style area;
    area.label = "bench-area";
    area.width = quorl::fill();
    area.height = quorl::fill();
    quorl::column(ctx, area);
    bool close = false;
    header(ctx, state, in, close, out);
    quorl::separator(ctx);
    api_map(ctx, state, in, width, std::max(height - kHeaderHeight - 1, 0.0f), out);
    quorl::end_container(ctx);
    if (!close && ctx.key_presses[quorl::kKeyEscape] && !quorl::any_popup_open(ctx)) {
        if (state.view.selected) {
            state.view.selected.reset();
            state.view.step.reset();
            ctx.repaint_requested = true;
        } else {
            close = true;
        }
    }
    if (close) out.push_back(checks::CloseBench{});
}

std::optional<checks::PanelRect> bench_drop_zone(const ChecksState& state, float width, float height) {
    return checks::request_panel_rect(state.bench.map, state.bench.layout, state.view.selected, width, height);
}

}  // namespace bench
