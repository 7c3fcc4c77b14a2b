// The toast queue: short notices that views push and the frame end shows,
// times, animates and removes. This module holds the records, the push and
// the removal of finished toasts; the stack that draws them reads the same
// records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ctx.h"

namespace quorl {

constexpr std::size_t kMaxToasts = 16;
constexpr std::size_t kMaxToastTitleBytes = 127;
constexpr std::size_t kMaxToastBodyBytes = 255;
constexpr std::size_t kMaxToastActionBytes = 47;
constexpr float kDefaultToastSeconds = 4;
constexpr float kDefaultActionToastSeconds = 6;
constexpr float kNewToastHeight = 64;
// Key of the frame context's toast queue in the per-id store.
constexpr std::uint32_t kToastQueueKey = 0x70A57;

enum ToastKind : std::uint8_t {
    kToastPlain = 0, kToastInfo = 1, kToastSuccess = 2, kToastWarning = 3, kToastDanger = 4,
};

struct ToastOptions {
    std::optional<std::string> body;
    std::optional<std::string> action_label;
    float duration = 0; // seconds; 0: the default, below 0: stays until closed
    std::uint8_t kind = kToastPlain;
    bool has_action = false;
};

struct Toast {
    std::string title, body, action_label;
    float enter = 0, enter_velocity = 0;   // 0 when new, 1 when fully shown
    float y = 0, y_velocity = 0;           // position in the stack
    float offset = 0, offset_velocity = 0; // swipe, positive to the right
    std::uint32_t id = 0;
    float duration = 0, elapsed = 0; // seconds
    float drag_anchor = 0, drag_velocity = 0;
    float height = kNewToastHeight;
    bool dismissed = false;
    bool action_clicked = false;
    bool has_action = false;
    bool dragging = false;
    std::uint8_t kind = kToastPlain;
};

struct ToastQueue {
    std::vector<Toast> toasts; // oldest first, at most kMaxToasts
    std::uint32_t next_id = 0;
};

// Appends a toast (dropping the oldest when the queue is full) and returns
// its id, by which its owner finds it again.
std::uint32_t push_toast(ToastQueue& queue, std::string_view title, const ToastOptions& options);
Toast* find_toast(ToastQueue& queue, std::uint32_t id);

// Removes dismissed toasts that have finished leaving: swiped beyond the
// toast width + 40, or faded to an enter value of 0.01 or less. The others
// keep their order.
void expire_toasts(ToastQueue& queue, float toast_width);
// min(window width − 32, 360).
float toast_width(float window_width);

// The frame context's queue and the push views call; the push asks for a
// repaint so the toast shows at once.
ToastQueue& toast_queue(Ctx& ctx);
std::uint32_t push_toast(Ctx& ctx, std::string_view title, const ToastOptions& options = {});

} // namespace quorl
