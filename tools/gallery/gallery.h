#pragma once
// A gallery of quorl's widgets: one entry per widget family, each drawing a
// few instances with short and long texts. The gallery program renders it
// into pictures, and the widget tests run it to check sizes, fitting text,
// focus and the disabled look over every family at once.

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl::gallery {

// Values the widgets edit, kept from frame to frame.
struct GalleryData;

struct Family {
    std::string_view name;
    std::function<void(Ctx&, GalleryData&)> draw;
    bool clickable = true; // holds at least one control a pointer can press
    // Shows its popup open over the page, in a window of this size: drawn
    // alone only, never in the frame of the whole gallery.
    bool popup = false;
    float window_width = 0, window_height = 0;
};

std::span<const Family> families();

// Owns the edited values; make one per context and keep it for all frames.
std::shared_ptr<GalleryData> make_data();

// One frame of the gallery: the families in a column of the window's width,
// each in its own row under an id of its name; a disabled scope around all
// of them when `disabled` (a disabled trigger never opens its popup). `only`
// limits it to one family when not empty; without it the popups are left out.
void draw_gallery(Ctx& ctx, GalleryData& data, bool disabled, std::string_view only = {});

// Texts longer than any widget of the gallery is wide.
inline constexpr std::string_view kLongText =
    "A very long value that no widget of the gallery has room for on one line";

} // namespace quorl::gallery
