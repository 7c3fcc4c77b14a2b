#include "ui/widgets/people.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/widgets/badge.h"
#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/scroll.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kAppearSeconds = 0.22f;
constexpr float kChatAvatar = 28;
constexpr float kDefaultRadius = 18;
constexpr float kSmallCorner = 6;
constexpr std::string_view kIconDelivered = "\xEE\x8E\x8E"; // U+E38E
constexpr float kDefaultStackSize = 30;
constexpr int kDefaultStackMaximum = 5;
constexpr float kMaxStep = 0.1f;
constexpr float kSubstep = 1.0f / 240.0f;
constexpr float kAwayOpacity = 0.55f;

std::uint32_t message_key(std::string_view text) {
    std::uint32_t h = 0x811C5962u;
    for (char c : text) h = (h ^ std::uint8_t(c)) * 0x01000193u;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

bool motion_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame <= 1; }

void spread_step(Ctx& ctx, AvatarStackState& s, float target) {
    if (motion_off(ctx)) {
        s.spread = target;
        s.velocity = 0;
        return;
    }
    float dt = std::clamp(ctx.dt, 0.0f, kMaxStep);
    int n = std::max(1, int(std::ceil(dt / kSubstep)));
    float h = dt / float(n);
    float omega = 2 * kPi / (0.26f * ctx.theme.motion_scale);
    for (int i = 0; i < n; ++i) {
        s.velocity += h * (-omega * omega * (s.spread - target) - 1.76f * omega * s.velocity);
        s.spread += h * s.velocity;
    }
    bool up = target != 0;
    if (std::fabs(s.spread - target) < (up ? 0.0025f : 0.002f) && std::fabs(s.velocity) < (up ? 0.025f : 0.02f)) {
        s.spread = target;
        s.velocity = 0;
    } else {
        ctx.repaint_requested = true;
    }
}

std::int32_t open_box(Ctx& ctx, float side) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.direction = Direction::Stack;
    n.align = Align::Center;
    n.justify = Justify::Center;
    n.width = fixed(side);
    n.height = fixed(side);
    for (float& r : n.radii) r = side / 2;
    ctx.parent_stack.push_back(node);
    return node;
}

} // namespace

// The message draws from the last declaration of its key; the key depends
// on the parent and the place among its children, so the same text twice
// in one list animates twice.
void chat_message(Ctx& ctx, std::string_view text, const ChatMessageOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t key = auto_child_id(ctx, message_key(text));
    AppearState& a = state<AppearState>(ctx, key);
    if (!a.initialised) {
        a.initialised = true;
        a.value = ctx.frame < 3 ? 1.0f : 0.0f;
    }
    approach(ctx, a.value, 1.0f, kAppearSeconds);
    float appear = a.value;

    std::int32_t row_node = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[row_node];
        n.direction = Direction::Row;
        n.align = Align::End;
        n.gap = 8;
        n.width = fill();
        n.align_self = Align::Stretch;
        n.justify = options.mine ? Justify::End : Justify::Start;
        set_padding(ctx, n, options.padding, {options.compact ? 2.0f : 10.0f, 0, 0, 0}, options.density);
        n.opacity = std::max(appear, 0.001f);
        n.translate_y = kAppearRise * (1 - appear);
    }
    ctx.parent_stack.push_back(row_node);

    if (!options.mine) {
        if (options.show_avatar) {
            AvatarOptions o;
            o.size = kChatAvatar;
            o.image = options.avatar_image;
            avatar(ctx, options.author.empty() ? std::string_view("?") : options.author, o);
        } else {
            spacer(ctx, kChatAvatar);
        }
    }

    std::int32_t column_node = new_node(ctx, 0);
    ctx.nodes[column_node].gap = 3;
    ctx.nodes[column_node].align = options.mine ? Align::End : Align::Start;
    ctx.nodes[column_node].max_w = kChatMaxWidth;
    ctx.parent_stack.push_back(column_node);

    float tiny = text_size(ctx, kTextXs);
    if (!options.compact && !options.mine && (!options.author.empty() || !options.time.empty())) {
        std::int32_t line = new_node(ctx, 0);
        ctx.nodes[line].direction = Direction::Row;
        ctx.nodes[line].gap = 6;
        ctx.nodes[line].padding[kLeft] = side_padding(ctx, {}, kLeft, 4, options.density);
        ctx.parent_stack.push_back(line);
        if (!options.author.empty()) quorl::text(ctx, options.author, kFontMedium, tiny, p[kTextDim], false);
        if (!options.time.empty()) quorl::text(ctx, options.time, kFontRegular, tiny, p[kTextMuted], false);
        end_container(ctx);
    }

    std::int32_t bubble = new_node(ctx, 0);
    {
        Node& b = ctx.nodes[bubble];
        set_padding(ctx, b, {}, {8, 13, 8, 13}, options.density);
        if (options.mine)
            b.background = has_accent(ctx) ? p[kAccent] : p[kSolid];
        else
            b.background = ctx.dark ? mix(p[kSurface], p[kText], 0.08f) : p[kSunken];
        float R = options.radius > 0 ? options.radius : kDefaultRadius;
        float s = R > 0 && R < kSmallCorner ? R : kSmallCorner;
        if (options.mine) {
            b.radii[0] = R;
            b.radii[1] = options.compact ? s : R;
            b.radii[2] = options.show_avatar ? R : s;
            b.radii[3] = R;
        } else {
            b.radii[0] = options.compact ? s : R;
            b.radii[1] = R;
            b.radii[2] = R;
            b.radii[3] = options.show_avatar ? R : s;
        }
    }
    ctx.parent_stack.push_back(bubble);
    Colour ink = options.mine ? (has_accent(ctx) ? p[kOnAccent] : p[kOnSolid]) : p[kText];
    text_node(ctx, text, kFontRegular, text_size(ctx, kTextMd), ink, true, 1.45f);
    end_container(ctx);

    if (options.mine && !options.status.empty() && (options.show_avatar || !options.compact)) {
        std::int32_t line = new_node(ctx, 0);
        ctx.nodes[line].direction = Direction::Row;
        ctx.nodes[line].gap = 4;
        ctx.nodes[line].padding[kRight] = side_padding(ctx, {}, kRight, 4, options.density);
        ctx.parent_stack.push_back(line);
        icon_node(ctx, kIconDelivered, 12, has_accent(ctx) ? p[kAccent] : mix(p[kTextDim], p[kBorderStrong], 0.4f));
        std::string status(options.status);
        if (!options.time.empty()) status += " " + std::string(options.time);
        quorl::text(ctx, status, kFontRegular, tiny, p[kTextMuted], false);
        end_container(ctx);
    }
    end_container(ctx); // column
    end_container(ctx); // row
    ctx.last_node = row_node;
}

void avatar_stack(Ctx& ctx, std::string_view label, std::span<const StackPerson> people, int maximum, float size) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    std::size_t limit = std::size_t(maximum >= 1 ? maximum : kDefaultStackMaximum);
    std::size_t shown = std::min(people.size(), limit);
    float L = size > 0 ? size : kDefaultStackSize, o = L + 4, t = o + 2;

    Response stack = interact(ctx, id, 0);
    AvatarStackState& s = state<AvatarStackState>(ctx, id);
    spread_step(ctx, s, stack.hovered ? 1.0f : 0.0f);
    float spread = std::clamp(s.spread, 0.0f, 1.2f);

    std::int32_t row_node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[row_node];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.align_self = Align::Natural;
        n.flags |= kClick; // the stack takes the pointer; its items are found by their rectangles
        float U = -0.24f * t;
        n.gap = U + (4 - U) * spread;
    }
    ctx.parent_stack.push_back(row_node);
    Colour default_ring = has_accent(ctx) ? p[kAccent] : p[kSolid];
    for (std::size_t j = 0; j < shown; ++j) {
        const StackPerson& person = people[j];
        std::uint32_t item = salted_hash(id, {std::uint32_t(j)});
        Rect last = rect_of(ctx, item);
        bool item_hovered = stack.hovered && ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width &&
                            ctx.mouse_y >= last.y && ctx.mouse_y < last.y + last.height;
        std::int32_t ring = open_box(ctx, t);
        ctx.nodes[ring].id = item;
        ctx.nodes[ring].background = p[kBg];
        std::int32_t inner = open_box(ctx, o);
        Colour colour = person.away ? p[kBorderStrong] : given_colour(ctx, person.ring, default_ring);
        ctx.nodes[inner].border_colour = colour;
        ctx.nodes[inner].border_width = 2;
        AvatarOptions a;
        a.size = L - 2;
        a.image = person.avatar_image;
        std::int32_t face = avatar(ctx, person.name, a);
        if (person.away) ctx.nodes[face].opacity = kAwayOpacity;
        end_container(ctx);
        end_container(ctx);
        if (stack.hovered || item_hovered) {
            ctx.last_node = ring;
            ctx.last_interactive_id = item;
            std::string tip(person.name);
            if (person.away) tip += " (away)";
            if (item_hovered) tooltip_for(ctx, item, tip);
        }
    }
    if (people.size() > shown) {
        std::int32_t ring = open_box(ctx, t);
        ctx.nodes[ring].background = p[kBg];
        std::int32_t inner = open_box(ctx, o);
        ctx.nodes[inner].background = p[kSunken];
        ctx.nodes[inner].border_colour = p[kBorder];
        ctx.nodes[inner].border_width = 1;
        text_node(ctx, "+" + std::to_string(people.size() - shown), kFontMedium, 0.36f * L * ctx.theme.text_scale,
                  p[kTextDim], false, 1.0f);
        end_container(ctx);
        end_container(ctx);
    }
    end_container(ctx);
    ctx.last_node = row_node;
    ctx.last_interactive_id = id;
}

} // namespace quorl
