#include "ui/widgets/agent_cards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ui/widgets/code.h"
#include "ui/widgets/fold.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/timeline.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::string_view kIconTool = "\xEE\x86\x81"; // U+E181
constexpr float kCodeHeightLimit = 180;
constexpr float kCodeTextSize = 12;
constexpr float kPlanDotX = 10, kPlanDotY = 19;

void focus_ring_if(Ctx& ctx, std::int32_t node, bool shown) {
    if (!shown) return;
    focus_ring(ctx, node, 1.0f);
}

std::int32_t open_row(Ctx& ctx, float gap) {
    std::int32_t node = new_node(ctx, 0);
    ctx.nodes[node].direction = Direction::Row;
    ctx.nodes[node].align = Align::Center;
    ctx.nodes[node].gap = gap;
    ctx.nodes[node].width = fill();
    ctx.parent_stack.push_back(node);
    return node;
}

} // namespace

std::string run_time_text(float seconds) {
    char buffer[32];
    if (seconds < 10)
        std::snprintf(buffer, sizeof buffer, "%.1fs", double(seconds));
    else
        std::snprintf(buffer, sizeof buffer, "%.0fs", double(seconds));
    return buffer;
}

std::optional<std::string_view> guess_code_language(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\n");
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) return "json";
    return std::nullopt;
}

void labelled_code(Ctx& ctx, std::string_view heading, std::string_view text, std::string_view id_label) {
    text_node(ctx, heading, kFontMedium, text_size(ctx, kTextXs), ctx.theme.palette[kTextMuted], false, 1.3f);
    CodeViewOptions o;
    o.language = guess_code_language(text);
    o.max_height = kCodeHeightLimit;
    o.font_size = kCodeTextSize;
    code_view(ctx, id_label, text, o);
}

void tool_call(Ctx& ctx, std::string_view label, std::string_view name, const ToolCallInfo& info) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    bool expandable = info.input.has_value() || info.output.has_value();
    Response r = interact(ctx, id, expandable ? std::uint32_t(kFocusable) : 0u);
    FoldState& s = state<FoldState>(ctx, id);
    s.initialised = true;
    if (expandable && r.clicked) s.open = !s.open;
    fold_spring(ctx, s);
    approach(ctx, s.hover, expandable && r.hovered ? 1.0f : 0.0f);
    float hover = s.hover, amount = s.open_amount;
    bool open = s.open;
    bool failed = info.status == kStepFailed;

    std::int32_t card = new_node(ctx, 0);
    {
        Node& c = ctx.nodes[card];
        c.width = fill();
        for (float& radius : c.radii) radius = ctx.theme.sizes[kRadiusSm] - 4;
        c.border_width = 1;
        c.border_colour = failed ? scale_alpha(p[kDanger], 0.45f) : mix(p[kBorder], p[kBorderStrong], hover);
        c.background = ctx.dark ? mix(p[kSurface], p[kText], 0.03f) : p[kSurface];
        c.flags |= kClip;
    }
    ctx.parent_stack.push_back(card);

    std::int32_t header = new_node(ctx, id);
    {
        Node& h = ctx.nodes[header];
        h.direction = Direction::Row;
        h.align = Align::Center;
        h.gap = 10;
        h.width = fill();
        set_padding(ctx, h, info.padding, {9, 12, 9, 12}, info.density);
        if (expandable) h.flags |= kClick;
    }
    if (expandable) hand_cursor_if(ctx, r.hovered);
    ctx.parent_stack.push_back(header);
    std::int32_t box = new_node(ctx, 0);
    ctx.nodes[box].direction = Direction::Stack;
    ctx.nodes[box].align = Align::Center;
    ctx.nodes[box].justify = Justify::Center;
    ctx.nodes[box].width = fixed(16);
    ctx.nodes[box].height = fixed(24);
    ctx.parent_stack.push_back(box);
    icon_node(ctx, info.icon.empty() ? kIconTool : info.icon, 14, p[kTextDim]);
    end_container(ctx);
    text_node(ctx, name, kFontMono, (ctx.theme.sizes[kTextSm] - 0.5f) * ctx.theme.text_scale, p[kText], false, 1.3f);
    if (!info.summary.empty()) {
        std::int32_t summary = text_node(ctx, info.summary, kFontRegular, text_size(ctx, kTextSm), p[kTextMuted], false, 1.3f);
        ctx.nodes[summary].width = fill();
        // A header that does not open senses no pointer: the summary itself does.
        tooltip_when_cut(ctx, id, summary, expandable ? std::optional<bool>(r.hovered) : std::nullopt);
    } else {
        fill_spacer(ctx);
    }
    if (info.status != kStepPending && info.seconds > 0) {
        std::int32_t t = text_node(ctx, run_time_text(info.seconds), kFontRegular, text_size(ctx, kTextXs), p[kTextMuted],
                                   false, 1.3f);
        ctx.nodes[t].flags |= kTabular;
    }
    status_icon(ctx, info.status, 16);
    if (expandable) chevron(ctx, std::clamp(amount, 0.0f, 1.0f) * kPi, 14, p[kTextMuted]);
    end_container(ctx); // header
    focus_ring_if(ctx, header, r.focus_visible);

    if (expandable && folding_body(ctx, id, state<FoldState>(ctx, id), open, 12)) {
        Node& content = ctx.nodes[ctx.last_node];
        std::uint8_t density = info.density == 255 ? ctx.theme.density : info.density;
        content.padding[kTop] = side_padding(ctx, {}, kTop, 2, density);
        content.padding[kRight] = side_padding(ctx, {}, kRight, 12, density);
        content.padding[kBottom] = side_padding(ctx, {}, kBottom, 12, density);
        content.padding[kLeft] = side_padding(ctx, {}, kLeft, content.padding[kLeft], density);
        push_id(ctx, id);
        if (info.input) labelled_code(ctx, "Input", *info.input, "in");
        if (info.output) labelled_code(ctx, failed ? "Error" : "Output", *info.output, "out");
        pop_id(ctx);
        end_folding_body(ctx, open);
    }
    end_container(ctx); // card
    ctx.last_node = card;
    ctx.last_interactive_id = id;
}

void paint_connector(Ctx& ctx, const ConnectorPaint& c) {
    if (!(c.first_y < c.last_y)) return;
    float r = std::clamp(c.reached_y, c.first_y, c.last_y);
    if (r > c.first_y) fill_rect(ctx, {c.x - 0.75f, c.first_y, 1.5f, r - c.first_y}, Radii::all(0.75f), c.done_colour);
    if (r < c.last_y) fill_rect(ctx, {c.x - 0.75f, r, 1.5f, c.last_y - r}, Radii::all(0.75f), c.track_colour);
}

int plan_view(Ctx& ctx, std::string_view label, std::span<const PlanStep> steps, const PlanOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    std::size_t done = 0;
    for (const PlanStep& s : steps) done += s.status == kStepFinished || s.status == kStepSkipped;
    float target = steps.empty() ? 0.0f : float(done) / float(steps.size());
    HoverFade& progress = state<HoverFade>(ctx, id);
    approach(ctx, progress.value, target, 0.4f);
    float shown = progress.value;

    std::int32_t card = new_node(ctx, id);
    {
        Node& c = ctx.nodes[card];
        c.width = fill();
        c.gap = 2;
        set_padding(ctx, c, options.padding, {14, 16, 10, 16}, options.density);
        for (float& radius : c.radii) radius = 14;
        c.background = p[kSurface];
        c.border_colour = p[kBorder];
        c.border_width = 1;
    }
    ctx.parent_stack.push_back(card);
    std::int32_t header = open_row(ctx, 10);
    ctx.nodes[header].padding[kBottom] = side_padding(ctx, {}, kBottom, 8, options.density);
    std::int32_t title = text_node(ctx, options.title.empty() ? std::string_view("Plan") : options.title, kFontMedium,
                                   text_size(ctx, kTextSm), p[kText], false, 1.3f);
    ctx.nodes[title].width = fill();
    std::int32_t count = text_node(ctx, std::to_string(done) + " of " + std::to_string(steps.size()), kFontRegular,
                                   text_size(ctx, kTextXs), p[kTextMuted], false, 1.3f);
    ctx.nodes[count].flags |= kTabular;
    ProgressOptions bar;
    bar.width = 64;
    bar.width_kind = 2;
    bar.height = 4;
    progress_bar(ctx, shown, bar);
    end_container(ctx); // header

    auto connector = std::make_shared<ConnectorPaint>();
    connector->done_colour = has_accent(ctx) ? p[kAccent] : p[kSuccess];
    connector->track_colour = p[kBorder];
    std::int32_t column_node = new_node(ctx, 0);
    ctx.nodes[column_node].width = fill();
    set_paint(ctx, column_node, [connector](Ctx& c, std::int32_t) { paint_connector(c, *connector); });
    ctx.parent_stack.push_back(column_node);
    push_id(ctx, id);

    int result = -1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PlanStep& step = steps[i];
        std::uint32_t row_id = id_from_label(ctx, "#step" + std::to_string(i));
        Response r = interact(ctx, row_id, kNoKeyActivate);
        if (r.clicked) result = int(i);
        Rect last = rect_of(ctx, row_id);
        float dot_x = last.x + kPlanDotX, dot_y = last.y + kPlanDotY;
        connector->x = dot_x;
        if (i == 0) connector->first_y = dot_y;
        connector->last_y = dot_y;
        if (step.status == kStepRunning || step.status == kStepFinished || step.status == kStepSkipped)
            connector->reached_y = dot_y;

        std::int32_t row_node = new_node(ctx, row_id);
        {
            Node& n = ctx.nodes[row_node];
            n.direction = Direction::Row;
            n.align = Align::Start;
            n.gap = 12;
            n.width = fill();
            n.padding[kTop] = n.padding[kBottom] = side_padding(ctx, {}, kTop, 9, options.density);
            for (float& radius : n.radii) radius = 10;
            n.flags |= kClick;
        }
        ctx.parent_stack.push_back(row_node);
        std::int32_t dot = new_node(ctx, 0);
        {
            Node& d = ctx.nodes[dot];
            d.direction = Direction::Stack;
            d.align = Align::Center;
            d.justify = Justify::Center;
            d.width = fixed(20);
            d.height = fixed(20);
            d.background = p[kSurface];
            for (float& radius : d.radii) radius = 10;
        }
        ctx.parent_stack.push_back(dot);
        status_icon(ctx, step.status, 18);
        end_container(ctx);
        std::int32_t texts = new_node(ctx, 0);
        ctx.nodes[texts].width = fill();
        ctx.nodes[texts].gap = 2;
        ctx.nodes[texts].padding[kTop] = 1;
        ctx.parent_stack.push_back(texts);
        if (step.status == kStepRunning) {
            ShimmerTextOptions o;
            o.style = kFontMedium;
            o.size = ctx.theme.sizes[kTextSm];
            o.colour = p[kTextDim];
            shimmer_text(ctx, step.title, o);
        } else {
            bool finished = step.status == kStepFinished;
            bool strong = finished || step.status == kStepFailed;
            text_node(ctx, step.title, finished ? kFontRegular : kFontMedium, text_size(ctx, kTextSm),
                      strong ? p[kText] : p[kTextDim], true, 1.4f);
        }
        if (!step.detail.empty())
            text_node(ctx, step.detail, kFontRegular, text_size(ctx, kTextXs),
                      step.status == kStepFailed ? p[kDanger] : p[kTextMuted], true, 1.4f);
        end_container(ctx); // texts
        end_container(ctx); // row
    }
    pop_id(ctx);
    end_container(ctx); // steps
    end_container(ctx); // card
    ctx.last_node = card;
    ctx.last_interactive_id = id;
    return result;
}

} // namespace quorl
