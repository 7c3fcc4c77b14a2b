/*
 * Draws the API bench: bench_panel lists flows, suggestions and routes, and bench_drop shows the
 * selected endpoint with an editor above its answer. Both edit ChecksState in place, while
 * sending, running, removing and saving are queued in Requests for the caller to carry out. The
 * two panels meet in state.view, where clicks leave an endpoint key, a flow step and a map focus
 * that bench_drop looks up again before use. Clicks that change the lists or the view are noted
 * inside a loop and applied after it, so a list is not altered while it is walked.
 */
#include <algorithm>
#include <cstdio>

#include "core/json.h"
#include "core/siphash.h"
#include "core/text.h"
#include "space/bench/bench.h"
#include "space/bench/glyphs.h"
#include "space/checks/language.h"
#include "space/checks/runner.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/data.h"
#include "ui/widgets/button.h"
#include "ui/widgets/code.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/select.h"

namespace bench {

namespace {

using checks::ChecksState;
using checks::Endpoint;
using checks::Flow;
using checks::FlowStep;

// kUrlLimit caps the URL of both the free request and a flow step; kTakeLimit caps the Take and
// the Expect fields alike.
constexpr std::size_t kUrlLimit = 2000, kTakeLimit = 8000;

quorl::LabelOptions muted(float size = 12) {
    quorl::LabelOptions o;
    o.size = size;
    o.colour = quorl::theme_marker(7);
    return o;
}

// Leaves the row open, so the caller must close it with end_container on each path through its
// code. A height of 0 leaves the style's own height in force; only a positive one fixes the row.
void open_row(quorl::Ctx& ctx, float height = 0, float gap = 6) {
    quorl::Style row;
    row.width = quorl::fill();
    if (height > 0) row.height = quorl::fixed(height);
    row.gap = gap;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
}

// Leaves the column open as open_row does; bench_panel closes it with its last end_container.
void open_column(quorl::Ctx& ctx, float gap = 8, float padding = 0) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = gap;
    column.padding = padding;
    quorl::column(ctx, column);
}

void dot(quorl::Ctx& ctx, quorl::Colour colour) { quorl::text(ctx, glyph(kIconDot), 4, 22, colour, false); }

// Kinds 2 and 4 use the same theme markers as a passing and a failing flow in flows_list, so both
// lists agree in colour. Kind 0, which route_list passes for an endpoint without a status entry,
// gets the default marker, as does any other kind not listed.
quorl::Colour status_dot_colour(std::uint8_t kind) {
    switch (kind) {
        case 1: return quorl::theme_marker(18);
        case 2: return quorl::theme_marker(15);
        case 4: return quorl::theme_marker(17);
        default: return quorl::theme_marker(7);
    }
}

// Opening or running flow f: its failing step (else the first) with its
// endpoint selected and centred on the map.
void open_flow(ChecksState& state, std::size_t f) {
    // The view is left as it was when the index is past the end, the flow has no steps, or the
    // step matches no endpoint.
    if (f >= state.bench.flows.size()) return;
    const Flow& flow = state.bench.flows[f];
    if (flow.steps.empty()) return;
    // The failed index belongs to the last run, and steps may have been removed since: with failed
    // at 4 and three steps left, k is clamped to 2. The empty check above keeps size() - 1 from
    // wrapping round.
    std::size_t k = flow.last && flow.last->failed ? *flow.last->failed : 0;
    k = std::min(k, flow.steps.size() - 1);
    const auto at = checks::find_endpoint(state.bench.map.endpoints, flow.steps[k].method, flow.steps[k].url);
    if (!at) return;
    // The selection is kept as a key, not an index, so bench_drop can still find the endpoint
    // after a rebuild of the map has shifted the indices. The step is likewise kept by flow name.
    state.view.selected = checks::endpoint_key(state.bench.map.endpoints[*at]);
    state.view.step = std::pair{flow.name, k};
    state.view.focus = *at;
    // Drops the answer that belonged to whatever was open before, so answer_view falls back to
    // this step's own result.
    state.answer.reset();
}

void flows_list(quorl::Ctx& ctx, ChecksState& state, ApiState api, Requests& out) {
    std::vector<Flow>& flows = state.bench.flows;
    // One run at a time: while bench_run holds a value, Run and Remove are disabled in each row.
    const bool busy = state.bench_run.has_value();
    open_row(ctx);
    quorl::LabelOptions heading;
    heading.size = 12;
    heading.style = quorl::kFontMedium;
    quorl::label(ctx, "Flows", heading);
    quorl::label(ctx, checks::flows_summary(flows), muted(11));
    quorl::end_container(ctx);
    quorl::ScrollOptions scroll;
    scroll.height = quorl::fixed(flows_list_height(flows.size()));
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "api-bench-flows"), scroll);
    // Both the name link and the Run button open the flow, so they share one slot; the flag tells
    // them apart.
    std::optional<std::pair<std::size_t, bool>> opened;  // (flow, run)
    std::optional<std::size_t> removed;
    for (std::size_t f = 0; f < flows.size(); ++f) {
        // The row index goes into the widget ids, which keeps the same buttons in different rows
        // apart. Each push needs the pop_id at the end of the row.
        quorl::push_id(ctx, static_cast<std::uint32_t>(f));
        open_row(ctx, 30);
        const checks::FlowState fs = checks::flow_state(flows[f]);
        dot(ctx, fs == checks::FlowState::passing   ? quorl::theme_marker(15)
                 : fs == checks::FlowState::failing ? quorl::theme_marker(17)
                                                    : quorl::theme_marker(7));
        quorl::ButtonOptions name;
        name.variant = quorl::kButtonLink;
        name.tooltip = "Open its steps";
        if (quorl::label_button(ctx, checks::shorten_text(flows[f].name, 30), name)) opened = std::pair{f, false};
        const std::size_t n = flows[f].steps.size();
        quorl::label(ctx, std::to_string(n) + " step" + (n == 1 ? "" : "s"), muted());
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions run;
        run.tooltip = api == ApiState::stopped ? "Start the API and run it" : "Run it";
        // A stopped API does not block Run, it only changes the tooltip. Run is blocked when there
        // is no API, during another run, and for a flow without steps.
        run.disabled = api == ApiState::none || busy || n == 0;
        run.size = quorl::kSizeSmall;
        if (quorl::icon_button(ctx, glyph(kIconRun), run)) opened = std::pair{f, true};
        quorl::ButtonOptions remove;
        remove.tooltip = "Remove this flow";
        remove.disabled = busy;
        remove.size = quorl::kSizeSmall;
        if (quorl::icon_button(ctx, glyph(kIconRemove), remove)) removed = f;
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    if (opened && opened->first < flows.size()) {
        // Run also moves the view to the flow. RunFlow is queued even if open_flow found no
        // endpoint to select, and it names the flow, whereas the removal below passes an index.
        open_flow(state, opened->first);
        if (opened->second) out.push_back(checks::RunFlow{flows[opened->first].name});
    }
    if (removed) {
        // Closes the step editor if it shows a step of the flow to be removed. The flow is still
        // in the list at this point, so the index can be used to read its name.
        if (state.view.step && *removed < flows.size() && state.view.step->first == flows[*removed].name)
            state.view.step.reset();
        out.push_back(checks::RemoveFlow{*removed});
    }
}

// Accept and Dismiss end in the same place: both mark the suggestion's key as decided, and Accept
// first copies the name and steps into a new flow. At most one decision is applied in a call.
void suggestions_list(quorl::Ctx& ctx, ChecksState& state, Requests& out) {
    checks::BenchState& bench = state.bench;
    quorl::label(ctx, "Suggested from the routes", muted());
    quorl::ScrollOptions scroll;
    scroll.height = quorl::fixed(suggestions_list_height(bench.map.suggestions.size()));
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "api-bench-sugg"), scroll);
    std::optional<std::pair<std::size_t, bool>> decided;  // (suggestion, accepted)
    for (std::size_t s = 0; s < bench.map.suggestions.size(); ++s) {
        const checks::Suggestion& suggestion = bench.map.suggestions[s];
        quorl::push_id(ctx, static_cast<std::uint32_t>(s));
        open_row(ctx, 30);
        quorl::text(ctx, glyph(kIconSuggest), 4, 13, quorl::theme_marker(7), false);
        quorl::LabelOptions name;
        name.size = 12;
        name.truncate = true;
        name.width = 1;
        name.width_kind = 1;
        quorl::label(ctx, checks::shorten_text(suggestion.name, 34), name);
        quorl::ButtonOptions accept;
        accept.tooltip = "Make it a flow";
        accept.size = quorl::kSizeSmall;
        if (quorl::label_button(ctx, "Accept", accept)) decided = std::pair{s, true};
        quorl::ButtonOptions dismiss;
        dismiss.tooltip = "Dismiss: it is not suggested again";
        dismiss.size = quorl::kSizeSmall;
        if (quorl::icon_button(ctx, glyph(kIconClose), dismiss)) decided = std::pair{s, false};
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    if (!decided || decided->first >= bench.map.suggestions.size()) return;
    // The reference points into map.suggestions, which this function does not change; the new flow
    // goes into bench.flows, a different list, so the reference stays valid to the end.
    const checks::Suggestion& suggestion = bench.map.suggestions[decided->first];
    if (decided->second) bench.flows.push_back(Flow{suggestion.name, suggestion.steps});
    // suggest_flows skips the keys in this list, which is what stops an accepted or dismissed
    // suggestion from coming back. The search keeps a key from being entered twice.
    if (std::find(bench.layout.decided.begin(), bench.layout.decided.end(), suggestion.key) == bench.layout.decided.end())
        bench.layout.decided.push_back(suggestion.key);
    // Makes the stored fingerprint stale, so the next rebuild_api_map does not return early and
    // works out the suggestions again.
    bench.map.fingerprint = 0;
    out.push_back(checks::SaveFlows{});
}

// Used both for the virtual list's item height and for the rows drawn in it; the two must stay
// equal, or rows would no longer line up with the scroll position.
constexpr float kRouteRowHeight = 30;

// The route list's rows, rebuilt when the map, the grouping or the search changes.
const std::vector<checks::RouteRow>& route_rows(ChecksState& state) {
    // The key covers the three inputs that decide the rows, so a frame in which none of them
    // changed reuses the stored vector. The map's fingerprint stands for its endpoints, which
    // saves hashing them here.
    core::SipHasher h;
    h.write_u64(state.bench.map.fingerprint);
    h.write_i32(state.view.grouping);
    h.write_text(state.view.search);
    const std::uint64_t key = h.finish();
    // The empty test forces a first build whatever value rows_key starts with. It also means that
    // a search without a match is worked out again on each call.
    if (key != state.view.rows_key || state.view.rows.empty()) {
        state.view.rows = checks::route_list_rows(state.bench.map.endpoints, state.view.grouping == 1, state.view.search);
        state.view.rows_key = key;
    }
    // Refers to the vector inside state, so the caller must not hold it across another call that
    // may rebuild the rows.
    return state.view.rows;
}

void route_list(quorl::Ctx& ctx, ChecksState& state, Requests& out) {
    const std::vector<checks::RouteRow>& rows = route_rows(state);
    const checks::ApiMap& map = state.bench.map;
    if (rows.empty()) {
        quorl::label(ctx, "No endpoint matches", muted());
        return;
    }
    // Only the rows in view are built: a large API has thousands.
    const quorl::VisibleRange visible =
        quorl::virtual_list(ctx, "api-bench-list", static_cast<std::int32_t>(rows.size()), kRouteRowHeight, 1,
                            static_cast<std::uint8_t>(quorl::SizeKind::Fill));
    std::optional<std::size_t> shown;
    for (std::size_t r = visible.first; r < visible.last && r < rows.size(); ++r) {
        const checks::RouteRow& row = rows[r];
        // The id comes from the row's place in the whole list, not among the visible ones, so a
        // row keeps its id while the list scrolls.
        quorl::push_id(ctx, static_cast<std::uint32_t>(r));
        open_row(ctx, kRouteRowHeight);
        if (row.header) {
            quorl::LabelOptions heading;
            heading.size = 12;
            heading.style = quorl::kFontMedium;
            quorl::label(ctx, checks::shorten_text(row.key, 40), heading);
            quorl::label(ctx, std::to_string(row.count), muted(11));
        } else if (row.endpoint < map.endpoints.size()) {
            const Endpoint& e = map.endpoints[row.endpoint];
            quorl::Style badge_box;
            badge_box.width = quorl::fixed(60);
            quorl::row(ctx, badge_box);
            method_badge(ctx, e.method);
            quorl::end_container(ctx);
            // statuses may be shorter than endpoints, for instance before an endpoint has been
            // given a status; such a row falls back to kind 0.
            const std::uint8_t kind = row.endpoint < map.statuses.size() ? map.statuses[row.endpoint].kind : 0;
            dot(ctx, status_dot_colour(kind));
            quorl::ButtonOptions path;
            path.variant = quorl::kButtonLink;
            path.tooltip = "Show it on the canvas";
            if (quorl::label_button(ctx, checks::shorten_text(e.path, 28), path)) shown = row.endpoint;
            // Endpoints that rebuild_api_map adds from the URL of a flow step or check carry no
            // file, so they get no source link.
            if (!e.file.empty()) {
                const std::size_t slash = e.file.find_last_of("/\\");
                const std::string name = slash == std::string::npos ? e.file : e.file.substr(slash + 1);
                const std::string where = e.file + ":" + std::to_string(e.line);
                const std::string tip = "Open " + where + " in the editor";
                quorl::ButtonOptions file;
                file.variant = quorl::kButtonLink;
                file.tooltip = tip;
                if (quorl::label_button(ctx, checks::shorten_text(name, 16) + ":" + std::to_string(e.line), file))
                    out.push_back(checks::OpenSource{e.file, e.line});
            }
        }
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    quorl::end_virtual_list(ctx);
    if (shown) {
        // Only the map focus moves; the selected endpoint and an open step stay as they are. The
        // repaint asks for another frame to follow the change.
        state.view.focus = *shown;
        ctx.repaint_requested = true;
    }
}

// ---- request panel -------------------------------------------------------------------

bool area(quorl::Ctx& ctx, std::string_view id, std::string_view label, std::string_view placeholder, float height,
          std::size_t limit, std::string& text, std::optional<std::string_view> hint = {},
          std::optional<std::string_view> error = {}) {
    quorl::TextFieldOptions options;
    options.label = label;
    options.placeholder = placeholder;
    options.area_height = height;
    options.max_length = limit;
    options.hint = hint;
    options.error = error;
    return quorl::text_area(ctx, id, text, options) & quorl::kFieldChanged;
}

// The widget works on a signed index, so the method is copied in and back. Only an index inside
// kMethods is written back; otherwise method keeps its value. step_editor relies on this when it
// indexes kMethods with the result.
bool method_select(quorl::Ctx& ctx, std::string_view id, std::size_t& method) {
    std::int32_t chosen = static_cast<std::int32_t>(method);
    quorl::SelectOptions options;
    options.width = 104;
    options.width_kind = std::uint8_t(quorl::SizeKind::Fixed) + 1;
    const bool changed = quorl::select(ctx, id, checks::kMethods, chosen, options);
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < std::size(checks::kMethods)) method = std::size_t(chosen);
    return changed;
}

// Dereferences bench_run without a test, so callers must check first that a run is in progress.
// The row itself is opened and closed by the caller.
void run_status_row(quorl::Ctx& ctx, const ChecksState& state, Requests& out) {
    quorl::label(ctx, checks::run_status_text(checks::run_status(*state.bench_run)), muted());
    quorl::ButtonOptions cancel;
    cancel.size = quorl::kSizeSmall;
    if (quorl::label_button(ctx, "Cancel", cancel)) out.push_back(checks::CancelRun{});
}

// Works on the draft in state.editor. Picking a saved request copies it into the draft, and typing
// afterwards changes only the draft; the saved list changes through queued requests.
void request_editor(quorl::Ctx& ctx, ChecksState& state, ApiState api, Requests& out) {
    checks::RequestEditor& editor = state.editor;
    const bool busy = state.bench_run.has_value();
    if (!state.bench.requests.empty()) {
        open_row(ctx);
        std::vector<std::string> names;
        for (const checks::Request& r : state.bench.requests) names.push_back(r.method + " " + r.url);
        // The views point into names, so that vector must stay alive and unchanged until select
        // has returned.
        std::vector<std::string_view> views(names.begin(), names.end());
        // -1 means that nothing is chosen, hence the test for at least 0 before the value is used
        // as an index.
        std::int32_t chosen = state.selected_request ? std::int32_t(*state.selected_request) : -1;
        quorl::SelectOptions options;
        options.placeholder = "Saved requests";
        if (quorl::select(ctx, "bench-saved", views, chosen, options) && chosen >= 0 &&
            std::size_t(chosen) < state.bench.requests.size()) {
            const checks::Request& r = state.bench.requests[std::size_t(chosen)];
            editor.method = checks::method_index(r.method);
            editor.url = r.url;
            editor.body = r.body;
            editor.headers.clear();
            for (const checks::Header& h : r.headers) editor.headers += (editor.headers.empty() ? "" : "\n") + h.first + ": " + h.second;
            state.selected_request = std::size_t(chosen);
        }
        // The stored index is kept between frames while the list can shrink, so it is checked
        // against the current size before Remove is offered.
        if (state.selected_request && *state.selected_request < state.bench.requests.size()) {
            quorl::ButtonOptions remove;
            remove.tooltip = "Remove this saved request";
            if (quorl::icon_button(ctx, glyph(kIconRemove), remove))
                out.push_back(checks::RemoveRequest{*state.selected_request});
        }
        quorl::end_container(ctx);
    }
    const bool absolute = editor.url.starts_with("http://") || editor.url.starts_with("https://");
    const bool empty = core::trim_white_space(editor.url).empty();
    open_row(ctx);
    method_select(ctx, "bench-method", editor.method);
    quorl::TextFieldOptions url;
    url.placeholder = "/api/users, or http://localhost:3000/\xE2\x80\xA6";
    url.max_length = kUrlLimit;
    const std::uint32_t url_events = quorl::text_input(ctx, "bench-url", editor.url, url);
    quorl::ButtonOptions send;
    const bool no_api = !absolute && api == ApiState::none;
    send.tooltip = no_api ? "No service runs the API: type the whole http:// URL" : "Send it and show the answer";
    send.disabled = empty || busy || no_api;
    // Any run disables Send, but only one marked single shows it as loading; a running flow does
    // not.
    send.loading = busy && state.bench_run->single;
    const std::string icon = glyph(kIconSend);
    const bool clicked = quorl::button(ctx, !absolute && api == ApiState::stopped ? "Start and send" : "Send",
                                       std::string_view(icon), send);
    // Pressing Enter in the URL field does not go through the button, so the disabled state has to
    // be tested here as well.
    if (clicked || ((url_events & quorl::kFieldSubmitted) && !send.disabled)) out.push_back(checks::SendRequest{});
    quorl::end_container(ctx);
    area(ctx, "bench-headers", "Headers", "Authorization: Bearer \xE2\x80\xA6 (one per line)", 72, kHeadersLimit,
         editor.headers);
    area(ctx, "bench-body", "Body", R"({ "name": "Ada" })", 88, kBodyLimit, editor.body, json_hint(editor.body));

    open_row(ctx);
    if (busy && state.bench_run->single) run_status_row(ctx, state, out);
    else quorl::fill_spacer(ctx);
    quorl::ButtonOptions save;
    save.tooltip = "Keep it in the collection, .tessaloo/requests.json";
    save.disabled = empty;
    const std::string save_icon = glyph(kIconSave);
    if (quorl::button(ctx, "Save", std::string_view(save_icon), save)) out.push_back(checks::SaveRequest{});
    // Looked up after the fields have been drawn, so it takes in edits made in this same call.
    const bool there = has_check(state, checks::request_from_editor(editor));
    quorl::ButtonOptions check;
    check.tooltip = there ? "A check with this method and URL is there already" : "It passes when it answers below 400";
    check.disabled = there || empty;
    const std::string check_icon = glyph(kIconCheck);
    if (quorl::button(ctx, "Make a check", std::string_view(check_icon), check)) out.push_back(checks::AddCheck{});
    quorl::end_container(ctx);
}

// Edits step k of flow f in place and queues at most one SaveFlows for all its fields. Both
// indices must be in range, which bench_drop makes sure of. A move to another step is only noted
// in go_to, because the rest of the panel still has to be drawn for step k.
void step_editor(quorl::Ctx& ctx, ChecksState& state, std::size_t f, std::size_t k, ApiState api, Requests& out,
                 std::optional<std::size_t>& go_to) {
    Flow& flow = state.bench.flows[f];
    FlowStep& step = flow.steps[k];
    bool changed = false;
    open_row(ctx);
    quorl::text(ctx, glyph(kIconStep), 4, 13, quorl::theme_marker(7), false);
    quorl::LabelOptions where;
    where.colour = quorl::theme_marker(6);
    where.size = 12;
    quorl::label(ctx, checks::shorten_text(flow.name, 32) + " \xC2\xB7 step " + std::to_string(k + 1) + " of " +
                          std::to_string(flow.steps.size()), where);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions before;
    before.tooltip = "The step before";
    before.disabled = k == 0;
    if (quorl::icon_button(ctx, glyph(kIconBefore), before)) go_to = k - 1;
    quorl::ButtonOptions after;
    after.tooltip = "The step after";
    after.disabled = k + 1 >= flow.steps.size();
    if (quorl::icon_button(ctx, glyph(kIconAfter), after)) go_to = k + 1;
    quorl::end_container(ctx);

    open_row(ctx);
    // Finds the list entry for a method in whatever case it was written: "patch" selects PATCH
    // through the loop below. A method that matches no entry keeps the index method_index gave.
    std::size_t method = checks::method_index(core::ascii_lower(step.method) == "get" ? "GET" : step.method);
    for (std::size_t m = 0; m < std::size(checks::kMethods); ++m)
        if (core::ascii_iequals(checks::kMethods[m], step.method)) method = m;
    // step.method is rewritten only when the user picks an entry, so merely showing a step written
    // as "patch" changes nothing and causes no save.
    if (method_select(ctx, "bench-step-method", method)) {
        step.method = std::string(checks::kMethods[method]);
        changed = true;
    }
    quorl::TextFieldOptions url;
    url.placeholder = "/api/users/{{id}}";
    url.max_length = kUrlLimit;
    changed |= (quorl::text_input(ctx, "bench-step-url", step.url, url) & quorl::kFieldChanged) != 0;
    quorl::end_container(ctx);
    changed |= area(ctx, "bench-step-headers", "Headers", "Authorization: Bearer {{token}}", 72, kHeadersLimit,
                    step.headers);
    changed |= area(ctx, "bench-step-body", "Body", R"({ "email": "{{env.ADMIN_EMAIL}}" })", 72, kBodyLimit, step.body,
                    json_hint(step.body));
    open_row(ctx, 0, 8);
    // Parsed before the field is drawn, so the error describes the text as it stood when this call
    // began. take_error is a named string because the error option is a view into it.
    const auto takes = checks::parse_take_lines(step.take);
    const std::string take_error = takes ? std::string() : takes.error();
    changed |= area(ctx, "bench-step-take", "Take", "id = $.data.id", 56, kTakeLimit, step.take, std::nullopt,
                    takes ? std::nullopt : std::optional<std::string_view>(take_error));
    const auto expects = checks::parse_expect_lines(step.expect);
    const std::string expect_error = expects ? std::string() : expects.error();
    // The hint explains the field only while it is blank; once there is text, a parse error can
    // take its place.
    const bool blank = core::trim_white_space(step.expect).empty();
    changed |= area(ctx, "bench-step-expect", "Expect", "status 201", 56, kTakeLimit, step.expect,
                    blank ? std::optional<std::string_view>(kExpectHint) : std::nullopt,
                    expects ? std::nullopt : std::optional<std::string_view>(expect_error));
    quorl::end_container(ctx);

    open_row(ctx);
    // While any run is in progress, its status and Cancel replace the run buttons, so a second run
    // cannot be started from here.
    if (!state.bench_run) {
        quorl::fill_spacer(ctx);
        const bool first = k == 0;
        quorl::ButtonOptions send;
        send.disabled = api == ApiState::none;
        send.tooltip = api == ApiState::none ? "No service runs the API: add its command under Site in the App Manager"
                       : first             ? "Send this step"
                                           : "Run the steps before it, then this one, and show its answer";
        // The first step has nothing before it and is simply sent; a later one needs the values
        // taken by earlier steps, so the run starts at the beginning and ends at k.
        const std::string label = api == ApiState::running ? (first ? "Send" : "Run to here")
                                                            : (first ? "Start and send" : "Start and run to here");
        const std::string icon = glyph(kIconSend);
        if (quorl::button(ctx, label, std::string_view(icon), send)) out.push_back(checks::RunFlowUpTo{k, flow.name});
        quorl::ButtonOptions run;
        run.disabled = api == ApiState::none;
        const std::string run_icon = glyph(kIconRun);
        if (quorl::button(ctx, "Run the flow", std::string_view(run_icon), run)) out.push_back(checks::RunFlow{flow.name});
    } else {
        run_status_row(ctx, state, out);
    }
    quorl::end_container(ctx);
    // Saving does not depend on Take and Expect being parseable, so half-written lines are kept
    // too.
    if (changed) out.push_back(checks::SaveFlows{});
}

void status_badge(quorl::Ctx& ctx, std::string text, std::uint8_t tone) {
    quorl::BadgeOptions badge;
    badge.tone = tone;
    quorl::badge(ctx, text, badge);
}

// Shows up to two layers: first the step's recorded outcome (failure reason and taken values),
// then either the full answer in state.answer or, without one, the short head kept from the run.
// With flow null there is no recorded outcome, and only state.answer can show.
void answer_view(quorl::Ctx& ctx, ChecksState& state, const Flow* flow, std::size_t k) {
    const checks::StepResult* result = flow ? shown_step_result(state, *flow, k) : nullptr;
    if (result) {
        quorl::separator(ctx);
        if (!result->reason.empty()) {
            quorl::AlertOptions failed;
            failed.kind = quorl::kToneDanger;
            failed.body = result->reason;
            quorl::alert(ctx, "This step failed", failed);
        }
        if (!result->took.empty()) {
            open_row(ctx);
            quorl::label(ctx, "Took", muted());
            for (const checks::Header& took : result->took)
                status_badge(ctx, took.first + " = " + checks::shorten_text(took.second, 40), quorl::kToneBlue);
            quorl::end_container(ctx);
        }
    }
    // state.answer has three states: unset (nothing sent since the view changed), set with an
    // error, and set with a response. This branch handles the first.
    if (!state.answer) {
        // A status of 0 means there is no answer to show; the reason and taken values above may
        // already have been drawn.
        if (!result || result->status == 0) return;
        open_row(ctx);
        // Coloured by whether the step failed, not by its status: a 404 with an empty reason gets
        // the success tone here, while answer_tone would give 404 a warning.
        status_badge(ctx, std::to_string(result->status), result->reason.empty() ? quorl::kToneSuccess : quorl::kToneDanger);
        quorl::label(ctx, std::to_string(result->ms) + " ms \xC2\xB7 its first lines, from the last run", muted());
        quorl::end_container(ctx);
        if (!result->head.empty()) {
            quorl::CodeViewOptions code;
            code.font_size = 12;
            code.max_height = 200;
            code.no_header = true;
            quorl::code_view(ctx, "bench-head", result->head, code);
        }
        return;
    }
    // The optional is known to be set here, so this has_value asks the result inside it whether it
    // holds a response or an error text.
    if (!state.answer->has_value()) {
        quorl::AlertOptions none;
        none.kind = quorl::kToneDanger;
        none.body = state.answer->error();
        quorl::alert(ctx, "No answer", none);
        return;
    }
    const checks::Response& response = **state.answer;
    quorl::separator(ctx);
    open_row(ctx);
    status_badge(ctx, std::to_string(response.status) + " " + response.reason, answer_tone(response.status));
    quorl::label(ctx, std::to_string(response.ms) + " ms \xC2\xB7 " + body_size_text(response.body.size(), response.truncated),
                 muted());
    quorl::fill_spacer(ctx);
    static constexpr std::string_view kTabs[] = {"Body", "Headers"};
    quorl::tab_strip(ctx, "bench-resp-tab", kTabs, state.view.answer_tab);
    quorl::end_container(ctx);
    quorl::CodeViewOptions code;
    code.font_size = 12;
    code.max_height = 320;
    code.no_header = true;
    if (state.view.answer_tab == 1) {
        std::string lines;
        for (const checks::Header& h : response.headers) lines += h.first + ": " + h.second + "\n";
        quorl::code_view(ctx, "bench-resp-headers", lines, code);
    } else {
        // Leading blanks are skipped only to find the first character; the text shown is the
        // untouched body. A body cut short still gets JSON colouring, as nothing is parsed.
        const std::string_view body = core::trim_white_space_start(response.body);
        if (body.starts_with('[') || body.starts_with('{')) code.language = "json";
        quorl::code_view(ctx, "bench-resp-body", answer_body_text(response), code);
    }
}

}  // namespace

// Matches the row height of 30 in flows_list and stops growing at five rows: 3 flows give 90,
// while 5 and 12 both give 150, the rest being scrolled.
float flows_list_height(std::size_t flows) { return std::min(30.0f * float(flows), 150.0f); }
// The same rule with a limit of four rows: 2 suggestions give 60, and 6 give 120.
float suggestions_list_height(std::size_t count) { return std::min(30.0f * float(count), 120.0f); }

// Speaks up only for text that starts like an object or array and does not parse: {"a": 1 gets the
// hint, while plain text, a=1&b=2 and a blank body get none. It is shown as a hint and does not
// block sending or saving.
std::optional<std::string_view> json_hint(std::string_view body) {
    const std::string_view trimmed = core::trim_white_space(body);
    if (trimmed.empty() || (trimmed.front() != '[' && trimmed.front() != '{')) return std::nullopt;
    if (core::json_parse(body)) return std::nullopt;
    return kJsonHint;
}

// Anything below 300 is a success, 300 to 499 a warning and the rest a danger, so a 302 and a 404
// share a tone and a 500 stands out.
std::uint8_t answer_tone(std::uint16_t status) {
    if (status < 300) return quorl::kToneSuccess;
    if (status < 500) return quorl::kToneWarning;
    return quorl::kToneDanger;
}

// When the body was cut, n is only the part that was kept, so a fixed text is returned in place of
// a size. Otherwise units step at 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1572864 gives
// "1.5 MB".
std::string body_size_text(std::size_t n, bool cut) {
    if (cut) return "over 1 MB, cut";
    char text[32];
    if (n <= 1023) return std::to_string(n) + " B";
    if (n <= 1048575) std::snprintf(text, sizeof text, "%.1f KB", double(n) / 1024);
    else std::snprintf(text, sizeof text, "%.1f MB", double(n) / 1048576);
    return text;
}

// During a run of this flow only the newest live result is used: with three live results, k = 2
// gets live[2], while k = 0 still gets the result of the last run. Returns null when neither has
// step k. The pointer leads into state or flow and must not outlive a change to their results.
const checks::StepResult* shown_step_result(const ChecksState& state, const Flow& flow, std::size_t k) {
    if (state.bench_run && state.bench_run->flow && state.bench_run->flow->first == flow.name &&
        state.bench_run->live.size() == k + 1)
        return &state.bench_run->live[k];
    if (flow.last && k < flow.last->results.size()) return &flow.last->results[k];
    return nullptr;
}

std::string_view answer_body_text(const checks::Response& response) {
    return response.body.empty() ? std::string_view("(empty body)") : std::string_view(response.body);
}

// Only method and URL are compared, both exactly; requests that differ just in headers or body
// count as the same check.
bool has_check(const ChecksState& state, const checks::Request& request) {
    return std::any_of(state.bench.checks.checks.begin(), state.bench.checks.checks.end(), [&](const checks::Check& c) {
        return c.request.method == request.method && c.request.url == request.url;
    });
}

void bench_panel(quorl::Ctx& ctx, ChecksState& state, const BenchInputs& in, Requests& out) {
    // Comes first because the counts, suggestions and rows below all read the map.
    refresh_map(state, in);
    open_column(ctx, 8, 10);
    quorl::TextFieldOptions search;
    const std::string placeholder = "Search " + std::to_string(state.bench.map.endpoints.size()) + " endpoints";
    search.placeholder = placeholder;
    search.max_length = 80;
    quorl::search_input(ctx, "api-bench-search", state.view.search, search);
    static constexpr std::string_view kGroupings[] = {"Resource", "File"};
    quorl::option_strip(ctx, "api-bench-group", kGroupings, state.view.grouping);
    if (!state.bench.flows.empty()) flows_list(ctx, state, in.api, out);
    if (!state.bench.map.suggestions.empty()) suggestions_list(ctx, state, out);
    quorl::separator(ctx);
    route_list(ctx, state, out);
    quorl::end_container(ctx);
}

void bench_drop(quorl::Ctx& ctx, ChecksState& state, const BenchInputs& in, Requests& out) {
    if (!state.view.selected) return;
    // Searches by key since indices may have moved. If the endpoint is gone, the step is cleared
    // with it, so the panel closes completely.
    const auto at = checks::endpoint_index_by_key(state.bench.map.endpoints, *state.view.selected);
    if (!at) {
        state.view.selected.reset();
        state.view.step.reset();
        return;
    }
    std::optional<std::size_t> flow_index;
    std::size_t k = 0;
    if (state.view.step) {
        const auto& flows = state.bench.flows;
        // The flow may have been removed or shortened since the step was opened. If so, the step
        // is forgotten and the panel shows the request editor instead.
        const auto it = std::find_if(flows.begin(), flows.end(), [&](const Flow& f) { return f.name == state.view.step->first; });
        if (it != flows.end() && state.view.step->second < it->steps.size()) {
            flow_index = std::size_t(it - flows.begin());
            k = state.view.step->second;
        } else {
            state.view.step.reset();
        }
    }
    const Endpoint& e = state.bench.map.endpoints[*at];
    quorl::Style panel;
    panel.label = "api-bench-drop";
    panel.width = quorl::fill();
    panel.height = quorl::fill();
    panel.padding = 12;
    panel.gap = 8;
    quorl::column(ctx, panel);
    open_row(ctx);
    method_badge(ctx, e.method);
    quorl::LabelOptions url;
    url.size = 13;
    url.style = quorl::kFontMono;
    url.truncate = true;
    url.width = 1;
    url.width_kind = 1;
    quorl::label(ctx, e.path, url);
    quorl::ButtonOptions shut;
    shut.tooltip = "Close (Esc)";
    const bool close = quorl::icon_button(ctx, glyph(kIconClose), shut);
    quorl::end_container(ctx);
    quorl::ScrollOptions scroll;
    scroll.gap = 8;
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "bench-drop-scroll"), scroll);
    std::optional<std::size_t> go_to;
    if (flow_index) step_editor(ctx, state, *flow_index, k, in.api, out, go_to);
    else request_editor(ctx, state, in.api, out);
    // Drawn after the editor with the same k, since a step change noted in go_to has not been
    // applied yet.
    answer_view(ctx, state, flow_index ? &state.bench.flows[*flow_index] : nullptr, k);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // Applied only now that all containers are closed and the old step is no longer needed.
    // Closing wins over a step change.
    if (close) {
        state.view.selected.reset();
        state.view.step.reset();
    } else if (go_to && flow_index) {
        const Flow& flow = state.bench.flows[*flow_index];
        if (*go_to < flow.steps.size()) {
            const auto target = checks::find_endpoint(state.bench.map.endpoints, flow.steps[*go_to].method,
                                                      flow.steps[*go_to].url);
            // If the new step's URL matches no endpoint, the step still changes but the panel
            // keeps the endpoint that was selected.
            if (target) {
                state.view.selected = checks::endpoint_key(state.bench.map.endpoints[*target]);
                state.view.focus = *target;
            }
            state.view.step = std::pair{flow.name, *go_to};
            state.answer.reset();
        }
    }
    // Keeps the run status moving without user input. A negative delay counts as none set: -1 and
    // 1.0 both become 0.25, while a shorter delay such as 0.1 is kept.
    if (state.bench_run && (ctx.repaint_delay < 0 || ctx.repaint_delay > 0.25f)) ctx.repaint_delay = 0.25f;
}

}  // namespace bench
