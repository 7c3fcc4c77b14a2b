#pragma once
// The alert card: a small card in the screen's bottom-right corner that
// calls the user back when a pane's agent is done or needs them while the
// main window is away. Its texts and its picture; the window that shows it
// is the platform's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/fonts.h"

namespace zen {

enum class AlertKind : std::uint8_t { Done = 0, NeedsYou = 1 };

struct AlertTexts {
    std::string title;   // "Claude needs you", "Codex is done"
    std::string second;  // the pane's title, with its space's name after " · "
    std::optional<std::string> third;  // "2 more waiting"
};

// `agent` is the agent's name as the user knows it ("Claude", "Codex");
// `others_waiting` counts the other panes that want the user.
AlertTexts alert_texts(AlertKind kind, std::string_view agent, std::string_view pane_title,
                       std::optional<std::string_view> space, std::size_t others_waiting);

struct AlertFaces {
    render::SizedFont title;  // bold 14
    render::SizedFont text;   // regular 13
    render::SizedFont icons;  // the icon font at 20
    render::SizedFont small_icons;  // the icon font at 11, for the close button
    float scale = 1;
};
AlertFaces load_alert_faces(float scale);

struct AlertCard {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB
    std::int32_t icon_x = 0, icon_y = 0, icon_size = 0;  // in the card
};
// The card at the faces' scale, in light or dark text; in Zen mode the icon
// square stays empty (the Zen pill's orb stands there).
AlertCard paint_alert_card(AlertFaces& faces, const AlertTexts& texts, AlertKind kind, bool light, bool zen);

// The round close button over the card's top-left corner: round(20 x scale)
// + 2 pixels square, premultiplied 0xAARRGGBB; brighter while the pointer
// is over it.
std::vector<std::uint32_t> paint_alert_close_button(AlertFaces& faces, bool highlighted, bool light);

}  // namespace zen
