/*
 * Turns pointer events and the passing of time into changes of one NotchState, and hands back a
 * NotchAction for whatever the state alone can't do. Events are matched against the hit regions
 * recorded by the last paint, so a click is judged by what is on screen. Event handling mostly
 * sets goals, such as `card_open` and `scroll_offset`; `advance_notch` then eases `card_openness`
 * and `smoothed_scroll` towards them. `notch_next_wake` reads the result to tell how soon the next
 * step is due.
 */
#include "space/zen/notch.h"

#include <algorithm>
#include <cmath>

namespace zen {

namespace {

constexpr double kScrollTau = 0.08;
constexpr double kCardTau = 0.07;
// An exponential approach never quite lands, so within this distance the value is put on its goal.
// It is larger than `kSettled`: after a step the gap is either 0 or at least about 0.002, and
// `kSettled` tells the two apart.
constexpr double kSnap = 0.002;
constexpr double kSettled = 0.001;
constexpr std::chrono::milliseconds kFirstGesture{1200};
// One more than `kCapsulesPerPage`: with up to six capsules everything fits on one page.
constexpr std::size_t kClosedModePagingFrom = 7;

double seconds(NotchClock::duration d) { return std::chrono::duration<double>(d).count(); }

NotchClock::duration after_seconds(double s) {
    return std::chrono::duration_cast<NotchClock::duration>(std::chrono::duration<double>(s));
}

// Moves `value` towards `goal` with time constant `tau`, snapping when close.
float ease_towards(float value, float goal, double dt, double tau) {
    // A step back in time counts as 0, and a long sleep as 0.1 s, so an animation doesn't jump to
    // its end after a pause. With tau 0.08 a frame of 1/60 s covers about 19% of the gap: a scroll
    // from 0 to 5 stands at about 0.94 after it.
    const double t = std::min(std::max(dt, 0.0), kMaxAnimationStep);
    double next = value + (goal - value) * (1 - std::exp(-t / tau));
    if (std::abs(goal - next) < kSnap) next = goal;
    return static_cast<float>(next);
}

const HitRegion* topmost_hit(const NotchState& notch, std::int32_t x, std::int32_t y) {
    // Regions are stored in drawing order, so the search runs backwards. The Kill button lies
    // inside the card body and is pushed after it; a forward search would never reach it.
    for (auto it = notch.hits.rbegin(); it != notch.hits.rend(); ++it)
        if (it->contains(x, y)) return &*it;
    return nullptr;
}

// Clears the wish for a card; true when one was open (a redraw is due).
bool close_card(NotchState& notch) {
    const bool was_open = notch.card_open.has_value();
    notch.card_open.reset();
    return was_open;
}

// Capsule, CardBody and Kill are left out: a capsule decides about the card itself, and the card
// must stay open while the pointer is on it.
bool closes_the_card(HitKind kind) {
    return kind == HitKind::Face || kind == HitKind::Chevron || kind == HitKind::Close || kind == HitKind::Plus;
}

NotchAction redraw() { return {NotchActionKind::Redraw, 0, {}}; }
NotchAction act(NotchActionKind kind, std::uint64_t terminal = 0) { return {kind, terminal, {}}; }

NotchAction pointer_moved(NotchState& notch, std::int32_t x, std::int32_t y, NotchTime now) {
    notch.pointer_inside = true;
    notch.pointer = {x, y};
    // Coming back before the delay has run out keeps the card open.
    notch.pending_card_close.reset();
    const HitRegion* region = topmost_hit(notch, x, y);
    if (!region) {
        notch.hand_cursor = false;
        if (!notch.hovered) return {};
        notch.hovered.reset();
        return redraw();
    }
    const HitKind kind = region->kind;
    const std::uint64_t value = region->value;
    // Over the card's body the Zen notch keeps the arrow: a click there floats
    // the terminal, but the body is mostly a picture to look at.
    notch.hand_cursor = !notch.zen || kind != HitKind::CardBody;
    NotchAction action;
    if (notch.hovered && notch.hovered->kind == kind) {
        // A move within the same kind matters only where regions of that kind carry different
        // terminals, as when sliding from one capsule to the next.
        if ((kind == HitKind::Capsule || kind == HitKind::Kill) && notch.hovered->value != value) {
            notch.hovered->value = value;
            action = redraw();
        } else if (closes_the_card(kind) && close_card(notch)) {
            action = redraw();
        }
    } else {
        // Reaching the face makes it blink, but a gesture already under way is left to finish.
        if (kind == HitKind::Face && !notch.gesture.running) start_notch_gesture(notch, false, 0, now);
        notch.hovered = NotchHover{kind, value};
        action = redraw();
        if (closes_the_card(kind)) close_card(notch);
    }
    if (kind == HitKind::Capsule) {
        // `shown` is filled in Zen mode only. A terminal already visible in a float gets no card,
        // and hovering its capsule closes the card of another one.
        if (std::ranges::find(notch.shown, value) != notch.shown.end()) {
            if (close_card(notch)) action = redraw();
        } else if (notch.card_open != value) {
            notch.card_open = value;
            // Both are set together here but cleared apart: `card_open` goes as soon as the card
            // is unwanted, `card_target` once the fade is over.
            notch.card_target = value;
            action = act(NotchActionKind::CardOpened, value);
        }
    }
    return action;
}

NotchAction pointer_left(NotchState& notch, NotchTime now) {
    notch.hand_cursor = false;
    notch.pointer_inside = false;
    notch.hovered.reset();
    // Outside Zen mode the card starts to close at once. In Zen mode only a deadline is set;
    // `advance_notch` acts on it and `notch_next_wake` makes sure an update comes in time.
    if (!notch.zen) close_card(notch);
    else if (notch.card_open) notch.pending_card_close = now + kCardCloseDelay;
    return redraw();
}

// Looks the region up again from the click's own position instead of relying on `hovered`, which
// may stem from an earlier paint.
NotchAction clicked(NotchState& notch, std::int32_t x, std::int32_t y, std::size_t count, NotchTime now) {
    const HitRegion* region = topmost_hit(notch, x, y);
    if (!region) return {};
    const std::uint64_t value = region->value;
    if (!notch.zen) {
        switch (region->kind) {
            case HitKind::Face: start_notch_gesture(notch, true, notch_random(notch) < 0.5 ? -1 : 1, now); return redraw();
            case HitKind::Capsule: return act(NotchActionKind::LeaveTo, value);
            case HitKind::Chevron: page_forward(notch, count); return redraw();
            case HitKind::Close: return act(NotchActionKind::Leave);
            case HitKind::CardBody:
                // The card body's region carries value 0, so the terminal has to come from
                // `card_target`.
                if (notch.card_target) return act(NotchActionKind::LeaveTo, *notch.card_target);
                return act(NotchActionKind::Leave);
            case HitKind::Plus:
            case HitKind::Kill: return {};
        }
        return {};
    }
    switch (region->kind) {
        case HitKind::Face: start_notch_gesture(notch, false, 0, now); return redraw();
        case HitKind::Capsule:
            close_card(notch);
            notch.pending_card_close.reset();
            return act(NotchActionKind::Float, value);
        case HitKind::Chevron: page_forward(notch, count); return redraw();
        case HitKind::Close: return act(NotchActionKind::Leave);
        case HitKind::Plus: return act(NotchActionKind::NewTerminal);
        case HitKind::CardBody:
            if (!notch.card_target) return {};
            close_card(notch);
            // Still set at this point, since `close_card` clears only `card_open`.
            return act(NotchActionKind::Float, *notch.card_target);
        case HitKind::Kill:
            // The target is dropped as well, unlike in the other branches, because this terminal
            // is about to be closed and its card shouldn't linger. `value` was copied from the
            // region before.
            notch.card_open.reset();
            notch.card_target.reset();
            notch.pending_card_close.reset();
            notch.hovered.reset();
            return act(NotchActionKind::Close, value);
    }
    return {};
}

NotchAction wheel(NotchState& notch, float delta, std::size_t count) {
    if (!notch.zen && count < kClosedModePagingFrom) return {};
    if (delta == 0) return {};
    if (notch.zen && notch.pointer_inside) {
        const HitRegion* under = topmost_hit(notch, notch.pointer.x, notch.pointer.y);
        // In Zen mode the wheel does nothing over the card, so the strip doesn't page while the
        // pointer rests on the preview.
        if (under && under->kind == HitKind::CardBody) return {};
    }
    if (count <= notch.per_page) {
        if (notch.zen) return {};
        notch.scroll_offset = 0;
        return redraw();
    }
    if (delta < 0) page_forward(notch, count);
    else page_back(notch, count);
    return redraw();
}

}  // namespace

NotchState new_notch_state(NotchTime now, std::uint64_t seed) {
    NotchState notch;
    notch.created = notch.last_update = notch.last_topmost = now;
    notch.next_frame = now + kNotchFrame;
    notch.next_gesture = now + kFirstGesture;
    notch.random = seed | 1;
    return notch;
}

// Advances the generator, so the order of calls decides the sequence a seed gives. The shift keeps
// the top 24 bits, and dividing by 2^24 gives a number from 0 up to but not including 1.
double notch_random(NotchState& notch) {
    std::uint64_t x = notch.random;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    notch.random = x;
    return static_cast<double>(x >> 40) / static_cast<double>(1u << 24);
}

// Replaces any running gesture and plans the next one for 2.5 to 5.5 s after this one ends. For a
// blink with r = 0.5 that is 2.5 + 1.5 + 0.22 = 4.22 s from `now`.
void start_notch_gesture(NotchState& notch, bool glance, int direction, NotchTime now) {
    notch.gesture = NotchGesture{true, glance, direction, now};
    const double r = notch_random(notch);
    notch.next_gesture = now + after_seconds(2.5 + 3 * r + (glance ? kGlanceSeconds : kBlinkSeconds));
}

void advance_notch(NotchState& notch, std::span<const NotchCapsule> capsules, bool has_preview, NotchTime now) {
    const double dt = seconds(now - notch.last_update);
    notch.last_update = now;
    notch.next_frame = now + kNotchFrame;
    // Cleared before the step, so a change made after this update asks for another one.
    notch.dirty = false;

    if (notch.gesture.running &&
        seconds(now - notch.gesture.start) >= (notch.gesture.glance ? kGlanceSeconds : kBlinkSeconds))
        notch.gesture.running = false;
    if (!notch.gesture.running && now >= notch.next_gesture) {
        const double r = notch_random(notch);
        // Below 0.6 it is a blink, from 0.6 a glance to the left and from 0.8 one to the right,
        // which makes 60, 20 and 20 percent. The direction has no meaning for a blink.
        start_notch_gesture(notch, r >= 0.6, r >= 0.8 ? 1 : -1, now);
    }
    if (notch.pending_card_close && now >= *notch.pending_card_close) {
        notch.card_open.reset();
        notch.pending_card_close.reset();
    }
    if (notch.zen) {
        notch.shown.clear();
        for (const NotchCapsule& capsule : capsules)
            if (capsule.shown) notch.shown.push_back(capsule.terminal);
        // A terminal that came into view in a float while its card was open loses the card.
        if (notch.card_open && std::ranges::find(notch.shown, *notch.card_open) != notch.shown.end())
            notch.card_open.reset();
    }

    const std::size_t n = capsules.size();
    notch.capsule_count = n;
    // Keeps the last page full when terminals go away: at offset 7 with 5 per page, a drop from 12
    // to 8 capsules gives 3. The test for `n <= per_page` comes first because the unsigned
    // subtraction would wrap.
    notch.scroll_offset = n <= notch.per_page ? 0 : std::min<std::uint64_t>(notch.scroll_offset, n - notch.per_page);
    notch.smoothed_scroll = ease_towards(notch.smoothed_scroll, static_cast<float>(notch.scroll_offset), dt, kScrollTau);

    // The target comes first because it outlives `card_open` during a fade. This check must run
    // before the easing below, so that a card whose terminal or preview is gone already heads for
    // 0 in this update.
    const std::optional<std::uint64_t> target = notch.card_target ? notch.card_target : notch.card_open;
    if (target) {
        const bool live = std::ranges::any_of(capsules, [&](const NotchCapsule& c) { return c.terminal == *target; });
        if (!live || !has_preview) {
            notch.card_open.reset();
            notch.card_target.reset();
        }
    }
    notch.card_openness = ease_towards(notch.card_openness, notch.card_open ? 1.0f : 0.0f, dt, kCardTau);
    // The exact comparison works because `ease_towards` snaps onto 0. Clearing the target sooner
    // would leave the fading card without a terminal to paint.
    if (!notch.card_open && notch.card_openness == 0) notch.card_target.reset();
}

// Asks for the next frame while something moves or is dirty, and otherwise sleeps until the next
// gesture. In Zen mode a pending card close and one second after `last_topmost` can each bring the
// wake forward.
NotchTime notch_next_wake(const NotchState& notch, double halo_distance) {
    NotchTime wake = notch.next_frame;
    if (!notch.dirty && !notch.glow_animating && !notch.gesture.running) {
        const float goal = notch.card_open ? 1.0f : 0.0f;
        const bool settled = std::abs(notch.card_openness - goal) <= kSettled &&
                             std::abs(notch.smoothed_scroll - static_cast<float>(notch.scroll_offset)) <= kSettled;
        if (notch.zen && halo_distance > kSnap) wake = notch.next_frame;
        else if (settled) wake = notch.next_gesture;
    }
    if (notch.zen) {
        if (notch.pending_card_close) wake = std::min(wake, *notch.pending_card_close);
        wake = std::min(wake, notch.last_topmost + std::chrono::seconds(1));
    }
    return wake;
}

NotchAction handle_notch_event(NotchState& notch, const NotchPointerEvent& event, std::size_t live_terminals,
                               NotchTime now) {
    switch (event.kind) {
        case NotchPointerKind::Move: return pointer_moved(notch, event.x, event.y, now);
        case NotchPointerKind::Leave: return pointer_left(notch, now);
        case NotchPointerKind::Click: return clicked(notch, event.x, event.y, live_terminals, now);
        case NotchPointerKind::RightClick: {
            // The position used here is that of the last Move, not the event's own.
            if (!notch.pointer_inside) return {};
            // Zen mode opens the tray menu from the face. The notch the window
            // was closed into, where a right click means nothing else, opens
            // it from anywhere: where the desktop has no tray, its Quit is
            // reachable only here.
            if (notch.zen) {
                const HitRegion* under = topmost_hit(notch, notch.pointer.x, notch.pointer.y);
                if (!under || under->kind != HitKind::Face) return {};
            }
            return {NotchActionKind::TrayMenu, 0, notch.tray_anchor};
        }
        case NotchPointerKind::Wheel: return wheel(notch, event.delta, live_terminals);
    }
    return {};
}

void page_forward(NotchState& notch, std::size_t count) {
    if (count <= notch.per_page) {
        notch.scroll_offset = 0;
        return;
    }
    const std::uint64_t last = count - notch.per_page;
    // The last step is shortened so that the final page is full. With 14 capsules and 6 per page
    // the offset goes 0, 6, 8 and back to 0.
    notch.scroll_offset = notch.scroll_offset >= last ? 0 : std::min<std::uint64_t>(notch.scroll_offset + notch.per_page, last);
}

void page_back(NotchState& notch, std::size_t count) {
    if (count <= notch.per_page) {
        notch.scroll_offset = 0;
        return;
    }
    const std::uint64_t last = count - notch.per_page;
    // The reverse walk: with 14 capsules and 6 per page the offset goes 0, 8, 2, 0. Comparing
    // before subtracting keeps the unsigned offset from wrapping below 0.
    notch.scroll_offset =
        notch.scroll_offset == 0 ? last : (notch.scroll_offset > notch.per_page ? notch.scroll_offset - notch.per_page : 0);
}

double ease_in_out(double x) {
    x = std::clamp(x, 0.0, 1.0);
    // Bezier with P0 = (0, 0), P1 = (0.42, 0), P2 = (0.58, 1), P3 = (1, 1).
    const auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double low = 0, high = 1;
    // The curve gives x and y as functions of t, so t has to be found for the wanted x first. The
    // x curve only rises, so halving the interval works; 24 halvings narrow it to about 6e-8. The
    // y control points 0 and 1 then give the result, for example 0.5 for x = 0.5.
    for (int step = 0; step < 24; ++step) {
        const double mid = (low + high) / 2;
        if (bezier(mid, 0.42, 0.58) < x) low = mid;
        else high = mid;
    }
    return bezier((low + high) / 2, 0.0, 1.0);
}

}  // namespace zen
