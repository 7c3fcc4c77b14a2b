#include "ui/widgets/toasts.h"

#include <algorithm>

#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kSwipedOut = 0.5f;       // an offset beyond this means a swipe
constexpr float kSwipeMargin = 40;       // a swiped toast is gone this far past its width
constexpr float kFadedOut = 0.01f;
constexpr float kToastSideRoom = 32;
constexpr float kMaxToastWidth = 360;

} // namespace

std::uint32_t push_toast(ToastQueue& queue, std::string_view title, const ToastOptions& options) {
    if (queue.toasts.size() >= kMaxToasts) queue.toasts.erase(queue.toasts.begin());
    Toast t;
    t.id = queue.next_id++;
    t.title = truncate_text(title, kMaxToastTitleBytes);
    if (options.body) t.body = truncate_text(*options.body, kMaxToastBodyBytes);
    if (options.action_label) t.action_label = truncate_text(*options.action_label, kMaxToastActionBytes);
    t.duration = options.duration != 0 ? options.duration
                 : options.has_action   ? kDefaultActionToastSeconds
                                        : kDefaultToastSeconds;
    t.has_action = options.has_action;
    t.kind = options.kind;
    queue.toasts.push_back(std::move(t));
    return queue.toasts.back().id;
}

Toast* find_toast(ToastQueue& queue, std::uint32_t id) {
    for (Toast& t : queue.toasts)
        if (t.id == id) return &t;
    return nullptr;
}

void expire_toasts(ToastQueue& queue, float width) {
    std::erase_if(queue.toasts, [width](const Toast& t) {
        if (!t.dismissed) return false;
        if (t.offset > kSwipedOut) return t.offset >= width + kSwipeMargin;
        return t.enter <= kFadedOut;
    });
}

float toast_width(float window_width) { return std::min(window_width - kToastSideRoom, kMaxToastWidth); }

ToastQueue& toast_queue(Ctx& ctx) { return state<ToastQueue>(ctx, kToastQueueKey); }

std::uint32_t push_toast(Ctx& ctx, std::string_view title, const ToastOptions& options) {
    std::uint32_t id = push_toast(toast_queue(ctx), title, options);
    ctx.repaint_requested = true;
    return id;
}

} // namespace quorl
