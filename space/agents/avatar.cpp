#include "space/agents/avatar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/avatar.h"
#include "term/slot.h"

namespace agents {

namespace {

using quorl::Rect;

constexpr const char* kShapeA[kSpriteHeight] = {
    "..#......#..", "...#....#...", ".##########.", "############", "##we####we##",
    "##ee####ee##", "############", "############", ".##########.",
};
constexpr int kShapeAEyeRow = 5;
constexpr const char* kShapeB[kSpriteHeight] = {
    "..###..###..", ".##########.", "..########..", "###we##we###", "###ee##ee###",
    "############", "..########..", ".##########.", "..###..###..",
};
constexpr int kShapeBEyeRow = 4;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr float kShadowShift = 2;

float snap(float value, float scale) { return std::round(value * scale) / scale; }

// Asks the window for another frame within `delay` seconds.
void repaint_within(quorl::Ctx& ctx, float delay) {
    if (ctx.repaint_delay < 0 || ctx.repaint_delay > delay) ctx.repaint_delay = delay;
}

std::optional<std::uint32_t> pixel_colour(char pixel, bool eye_row, AvatarLook look) {
    const auto colour = static_cast<std::uint32_t>(look & 0xFFFFFF);
    const bool open = look & kLookEyesOpen;
    switch (pixel) {
    case '#': return colour;
    case 'e': return open || eye_row ? kEyeColour : colour;
    case 'w': return open ? kWhite : eye_row ? kEyeColour : colour;
    default: return std::nullopt;
    }
}

struct Run {
    int start = 0, length = 0;
    std::uint32_t colour = 0;
    int top = 0, rows = 1;  // in sprite pixels
};

}  // namespace

float sprite_pixel(Rect box, float scale) {
    scale = std::max(scale, 0.5f);
    return std::max(1.0f, std::floor(std::min(box.width, box.height) * scale / 13)) / scale;
}

std::vector<SpriteBox> sprite_boxes(Rect box, AvatarLook look, float scale, bool shadow) {
    const float s = std::max(scale, 0.5f);
    const float p = sprite_pixel(box, s);
    const float left = snap((box.width - kSpriteWidth * p) / 2 + box.x, s);
    float top = snap((box.height - kSpriteHeight * p) / 2 + box.y, s);
    if (look & kLookBob) top -= p;
    const bool shape_b = look & kLookShapeB;
    const auto& rows = shape_b ? kShapeB : kShapeA;
    const int eye_row = shape_b ? kShapeBEyeRow : kShapeAEyeRow;

    std::vector<Run> done, open;
    for (int y = 0; y < kSpriteHeight; ++y) {
        std::vector<Run> row_runs;
        for (int x = 0; x < kSpriteWidth;) {
            auto colour = pixel_colour(rows[y][x], y == eye_row, look);
            int end = x + 1;
            while (end < kSpriteWidth && pixel_colour(rows[y][end], y == eye_row, look) == colour) ++end;
            if (colour) row_runs.push_back({x, end - x, *colour, y, 1});
            x = end;
        }
        std::vector<Run> next;
        for (Run& run : row_runs) {
            auto same = std::ranges::find_if(open, [&](const Run& above) {
                return above.start == run.start && above.length == run.length && above.colour == run.colour;
            });
            if (same != open.end()) {
                run.top = same->top;
                run.rows = same->rows + 1;
                open.erase(same);
            }
            next.push_back(run);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());

    std::vector<SpriteBox> boxes;
    auto box_of = [&](const Run& run, float shift) {
        return Rect{left + run.start * p + shift, top + run.top * p, run.length * p, run.rows * p};
    };
    if (shadow) {
        const float shift = snap(kShadowShift, s);
        for (const Run& run : done) boxes.push_back({box_of(run, shift), kBlack});
    }
    for (const Run& run : done) boxes.push_back({box_of(run, 0), run.colour});
    return boxes;
}

void draw_sprite(quorl::Ctx& ctx, Rect box, AvatarLook look, bool shadow) {
    for (const SpriteBox& sprite : sprite_boxes(box, look, ctx.ui_scale, shadow)) {
        quorl::fill_rect(ctx, sprite.rect, {}, quorl::hex(sprite.colour));
    }
}

AvatarLook working_bits(std::size_t position, double t) {
    AvatarLook bits = 0;
    const auto beat = static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(std::floor(t / kBobPeriod));
    if ((beat & 2) == 0) bits |= kLookBob;
    if (std::fmod(t + kBlinkStagger * static_cast<double>(position), kBlinkPeriod) >= kBlinkLength) bits |= kLookEyesOpen;
    return bits;
}

AvatarLook member_look(const CrewMember& member, bool working, std::size_t position, double t, bool default_is_codex,
                       bool dimmed) {
    AvatarLook look = (dimmed && !working) ? kIdleGrey : (member.colour & 0xFFFFFF);
    if (working) look |= working_bits(position, t);
    if (member.tool == AgentKind::Codex || (member.tool == AgentKind::None && default_is_codex)) look |= kLookShapeB;
    return look;
}

std::string avatar_tooltip(const CrewMember& member, bool working) {
    std::string text = member.name;
    if (!member.title.empty()) text += ", " + member.title;
    text += working ? " \u00b7 working" : " \u00b7 idle";
    return text;
}

namespace {

// The avatar painter's look and back: the colour, the figure, the eyes and
// the bob; a hidden look is never handed to the painter.
render::AvatarLook render_look(AvatarLook look) {
    return {static_cast<std::uint32_t>(look & 0xFFFFFF), static_cast<std::uint8_t>((look & kLookShapeB) ? 1 : 0),
            (look & kLookEyesOpen) != 0, (look & kLookBob) != 0};
}
AvatarLook sprite_look(const render::AvatarLook& look) {
    AvatarLook bits = look.body & 0xFFFFFF;
    if (look.variant == 1) bits |= kLookShapeB;
    if (look.eyes_open) bits |= kLookEyesOpen;
    if (look.raised) bits |= kLookBob;
    return bits;
}
void paint_avatar(quorl::Ctx& ctx, const quorl::Rect& rect, const render::AvatarLook& look, bool outline) {
    draw_sprite(ctx, rect, sprite_look(look), outline);
}

// The canvas keeps the callback with its node and clips it to the node's
// final rectangle, so nothing a robot draws (its shadow) leaves its box.
quorl::PaintFn canvas_paint(std::shared_ptr<const render::PaintCallback> callback) {
    return [callback = std::move(callback)](quorl::Ctx& c, std::int32_t node) {
        const quorl::Node& n = c.nodes[static_cast<std::size_t>(node)];
        const Rect rect{n.x, n.y, n.w, n.h};
        quorl::push_clip(c, rect);
        callback->paint(c, rect);
        quorl::pop_clip(c);
    };
}

std::uint32_t avatar_canvas(quorl::Ctx& ctx, const CrewMember& member, bool working, float size, bool visible,
                            AvatarLook look) {
    const std::uint32_t id = quorl::id_from_label(ctx, "avatar");
    quorl::canvas(ctx, id, quorl::fixed(size), quorl::fixed(size),
                  visible ? canvas_paint(render::paint_single_avatar(render_look(look), paint_avatar)) : quorl::PaintFn{},
                  false);
    quorl::tooltip_for(ctx, id, avatar_tooltip(member, working));
    if (working && visible) repaint_within(ctx, static_cast<float>(kBobPeriod));
    return id;
}

}  // namespace

std::uint32_t crew_avatar(quorl::Ctx& ctx, const CrewMember& member, bool working, std::size_t position, float size,
                          bool visible, bool default_is_codex) {
    return avatar_canvas(ctx, member, working, size, visible,
                         member_look(member, working, position, ctx.time, default_is_codex, false));
}

namespace {

std::optional<Rect> laid_out(const AvatarMotion& motion, std::size_t position, const AvatarPlace& place) {
    if (place.placed) {
        auto found = motion.place_rects.find({place.place, position});
        if (found != motion.place_rects.end()) return found->second;
        return std::nullopt;
    }
    auto found = motion.resting_rects.find(position);
    if (found != motion.resting_rects.end()) return found->second;
    return std::nullopt;
}

std::optional<Rect> target_of(const AvatarMotion& motion, std::size_t position) {
    if (position >= motion.places.size()) return std::nullopt;
    std::optional<Rect> target = laid_out(motion, position, motion.places[position]);
    if (!target || target->width <= 0) return std::nullopt;
    return target;
}

}  // namespace

std::optional<Rect> avatar_point(const AvatarMotion& motion, std::size_t position, double now) {
    auto move = std::ranges::find(motion.moves, position, &AvatarMove::position);
    if (move == motion.moves.end()) return std::nullopt;
    std::optional<Rect> target = target_of(motion, position);
    if (!target) return std::nullopt;
    // The terminal's slot layout owns the easing; the figure is its only item.
    term::SlotLayout layout;
    layout.rects.push_back({target->x, target->y, target->width, target->height});
    layout.moves.push_back({term::Slot::by_index, 0, 0,
                            term::SlotRect{move->from.x, move->from.y, move->from.width, move->from.height},
                            move->start, move->created});
    std::optional<term::SlotRect> at = term::eased_slot_rect(layout, 0, now);
    if (!at) return std::nullopt;
    return Rect{at->x, at->y, at->w, at->h};
}

void update_avatar_motion(AvatarMotion& motion, const AvatarPlaces& places, double now, bool start_moves) {
    if (places.size() != motion.places.size()) {
        // The crew grew or shrank: everyone jumps to their place.
        motion.moves.clear();
        motion.places = places;
        return;
    }
    for (std::size_t position = 0; position < places.size(); ++position) {
        const AvatarPlace& old_place = motion.places[position];
        const AvatarPlace& new_place = places[position];
        if (old_place == new_place || (!old_place.placed && !new_place.placed)) continue;
        std::optional<Rect> from = avatar_point(motion, position, now);
        if (!from) from = laid_out(motion, position, old_place);
        auto earlier = std::ranges::find(motion.moves, position, &AvatarMove::position);
        if (!from || from->width <= 0) {
            if (earlier != motion.moves.end()) motion.moves.erase(earlier);
            continue;
        }
        if (!start_moves) continue;
        if (earlier != motion.moves.end()) motion.moves.erase(earlier);
        motion.moves.push_back({position, *from, now, now});
    }
    motion.places = places;
    for (AvatarMove& move : motion.moves) {
        if (!target_of(motion, move.position)) move.start = now;  // waits for its target to be laid out
    }
    std::erase_if(motion.moves, [now](const AvatarMove& move) {
        return !(now - move.start < kWalkSeconds && now - move.created < kWalkGiveUpSeconds);
    });
}

void draw_moving_avatars(quorl::Ctx& ctx, const AvatarMotion& motion, const Crew& crew,
                         std::span<const bool> working, quorl::Point origin, bool default_is_codex) {
    if (motion.moves.empty()) return;
    repaint_within(ctx, 1.0f / 60);
    for (const AvatarMove& move : motion.moves) {
        const CrewMember* member = crew.at(move.position);
        if (!member) continue;
        const bool is_working = move.position < working.size() && working[move.position];
        const AvatarLook look = member_look(*member, is_working, move.position, ctx.time, default_is_codex, false);
        const Rect at = avatar_point(motion, move.position, ctx.time).value_or(move.from);
        quorl::push_id(ctx, static_cast<std::uint32_t>(move.position));
        quorl::Style holder;
        holder.padding_override[3] = std::max(0.0f, at.x - origin.x);
        holder.padding_override[0] = std::max(0.0f, at.y - origin.y);
        quorl::column(ctx, holder);
        quorl::canvas(ctx, quorl::id_from_label(ctx, "flight"), quorl::fixed(at.width), quorl::fixed(at.height),
                      canvas_paint(render::paint_single_avatar(render_look(look), paint_avatar)), false);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
}

}  // namespace agents
