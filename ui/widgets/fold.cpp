#include "ui/widgets/fold.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/widgets/painters.h"
#include "ui/widgets/timeline.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFoldPeriod = 0.32f;
constexpr float kMaxStep = 0.1f;
constexpr float kSubstep = 1.0f / 240.0f;
constexpr std::uint32_t kFoldStackKey = 0xF01D57ACu;

// The open flags of the thinking blocks entered in this frame.
struct FoldStack {
    std::vector<bool> open;
};

bool motion_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame <= 1; }

} // namespace

void draw_chevron(Ctx& ctx, std::int32_t node, float angle, Colour colour, float size) {
    const Node& n = ctx.nodes[std::size_t(node)];
    float k = 0.22f * size, cx = n.x + n.w / 2, cy = n.y + n.h / 2;
    float c = std::cos(angle), s = std::sin(angle);
    Point shape[3] = {{-1.6f * k, -0.8f * k}, {0, 0.8f * k}, {1.6f * k, -0.8f * k}};
    for (Point& p : shape) p = {cx + p.x * c - p.y * s, cy + p.x * s + p.y * c};
    polyline(ctx, shape, 1.6f, colour, false);
}

std::int32_t chevron(Ctx& ctx, float angle, float size, Colour colour) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = fixed(size);
    n.height = fixed(size);
    n.align_self = Align::Center;
    set_paint(ctx, node, [angle, colour, size](Ctx& c, std::int32_t index) { draw_chevron(c, index, angle, colour, size); });
    return node;
}

void fold_spring(Ctx& ctx, FoldState& s) {
    float target = s.open ? 1.0f : 0.0f;
    if (motion_off(ctx)) {
        s.open_amount = target;
        s.open_velocity = 0;
        return;
    }
    float dt = std::clamp(ctx.dt, 0.0f, kMaxStep);
    int n = std::max(1, int(std::ceil(dt / kSubstep)));
    float h = dt / float(n);
    float omega = 2 * kPi / (kFoldPeriod * ctx.theme.motion_scale);
    for (int i = 0; i < n; ++i) {
        s.open_velocity += h * (-omega * omega * (s.open_amount - target) - 2 * omega * s.open_velocity);
        s.open_amount += h * s.open_velocity;
    }
    bool settled = s.open ? std::fabs(1 - s.open_amount) < 0.0025f && std::fabs(s.open_velocity) < 0.025f
                          : std::fabs(s.open_amount) < 0.002f && std::fabs(s.open_velocity) < 0.02f;
    if (settled) {
        s.open_amount = target;
        s.open_velocity = 0;
    } else {
        ctx.repaint_requested = true;
    }
}

bool folding_body(Ctx& ctx, std::uint32_t id, FoldState& s, bool open, float indent) {
    float d = std::clamp(s.open_amount, 0.0f, 1.0f);
    if (!open && d <= 0.001f) return false;
    std::uint32_t content_id = id ^ kFoldContentKey;
    Rect last = rect_of(ctx, content_id);
    if (last.height > 0) s.body_height = last.height;

    std::int32_t clip = new_node(ctx, 0);
    {
        Node& c = ctx.nodes[clip];
        c.width = fill();
        c.flags |= kClip;
        if (d < 0.999f && s.body_height > 0) c.height = fixed(s.body_height * d);
        c.opacity = std::max(d, 0.001f);
    }
    ctx.parent_stack.push_back(clip);
    std::int32_t content = new_node(ctx, content_id);
    {
        Node& c = ctx.nodes[content];
        c.width = fill();
        c.gap = 8;
        set_padding(ctx, c, {}, {6, 0, 4, indent}, 255);
        c.translate_y = -(1 - d) * 4;
    }
    ctx.parent_stack.push_back(content);
    if (!open) begin_disabled(ctx, true);
    ctx.last_node = content;
    return true;
}

void end_folding_body(Ctx& ctx, bool was_open) {
    if (!was_open && !ctx.disabled_scopes.empty()) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    end_container(ctx); // content
    end_container(ctx); // clip
}

std::string thinking_title(float seconds, bool thinking) {
    std::string head = thinking ? "Thinking" : "Thought for";
    if (seconds >= 1) return head + (thinking ? " for " : " ") + std::to_string(long(std::lround(seconds))) + "s";
    return thinking ? head : head + " a moment";
}

bool thinking_block(Ctx& ctx, std::string_view label, const ThinkingOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    FoldState& s = state<FoldState>(ctx, id);
    if (!s.initialised) {
        s.initialised = true;
        s.open = options.thinking;
        s.open_amount = s.open ? 1.0f : 0.0f;
        s.was_thinking = options.thinking;
    }
    if (!s.user_toggled && options.thinking != s.was_thinking) s.open = options.thinking;
    s.was_thinking = options.thinking;

    Response r = interact(ctx, id, kFocusable);
    if (r.clicked) {
        s.open = !s.open;
        s.user_toggled = true;
    }
    fold_spring(ctx, s);
    approach(ctx, s.hover, r.hovered ? 1.0f : 0.0f);
    float hover = s.hover, amount = s.open_amount;
    bool open = s.open;

    std::int32_t block = new_node(ctx, 0);
    ctx.nodes[block].width = fill();
    ctx.parent_stack.push_back(block);
    std::int32_t header = new_node(ctx, id);
    {
        Node& h = ctx.nodes[header];
        h.direction = Direction::Row;
        h.align = Align::Center;
        h.gap = 8;
        set_padding(ctx, h, options.padding, {4, 8, 4, 0}, options.density);
        for (float& radius : h.radii) radius = 8;
        h.align_self = Align::Natural;
        h.flags |= kClick;
    }
    hand_cursor_if(ctx, r.hovered);
    ctx.parent_stack.push_back(header);
    Colour ink = mix(p[kTextDim], p[kText], hover);
    std::string title = options.title ? std::string(*options.title) : thinking_title(options.seconds, options.thinking);
    if (options.thinking) {
        ShimmerTextOptions o;
        o.style = kFontMedium;
        o.size = ctx.theme.sizes[kTextSm];
        o.no_wrap = true;
        shimmer_text(ctx, title, o);
    } else {
        text_node(ctx, title, kFontMedium, text_size(ctx, kTextSm), ink, false, 1.3f);
    }
    chevron(ctx, std::clamp(amount, 0.0f, 1.0f) * kPi / 2 - kPi / 2, 14, mix(p[kTextMuted], p[kText], hover));
    end_container(ctx);
    if (r.focus_visible) {
        focus_ring(ctx, header, 1.0f);
    }

    if (!folding_body(ctx, id, state<FoldState>(ctx, id), open, 20)) {
        end_container(ctx); // block
        return false;
    }
    std::int32_t content = ctx.last_node;
    ctx.nodes[content].gap = 6;
    Colour thread = p[kBorder];
    set_paint(ctx, content, [thread](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        fill_rect(c, {n.x + 7, n.y + 4, 1.5f, std::max(0.0f, n.h - 8)}, Radii::all(0.75f), thread);
    });
    state<FoldStack>(ctx, kFoldStackKey).open.push_back(open);
    push_id(ctx, id);
    return true;
}

void end_thinking_block(Ctx& ctx) {
    auto& stack = state<FoldStack>(ctx, kFoldStackKey).open;
    bool open = true;
    if (!stack.empty()) {
        open = stack.back();
        stack.pop_back();
    }
    pop_id(ctx);
    end_folding_body(ctx, open);
    end_container(ctx); // block
}

} // namespace quorl
