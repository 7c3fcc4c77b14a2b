#include "space/views/deploy.h"

#include "ui/widgets/button.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

constexpr std::string_view kDeployGlyph = "\xEE\x8A\x86";  // U+E286
constexpr std::string_view kDeployPopup = "deploy-pop";
constexpr float kDeployPopupWidth = 300;

}  // namespace

void deploy_button(quorl::Ctx& ctx, bool wide, const std::function<void(quorl::Ctx&)>& content) {
    const std::uint32_t popup_id = quorl::id_from_label(ctx, kDeployPopup);
    const bool open = quorl::popup_open(ctx, popup_id);
    quorl::ButtonOptions button;
    button.tooltip = "Deploy: put this project on a server";
    button.selected = open;
    const bool pressed = wide ? quorl::button(ctx, "Deploy", kDeployGlyph, button)
                              : quorl::icon_button(ctx, kDeployGlyph, button);
    const std::uint32_t button_id = ctx.last_interactive_id;
    if (pressed) quorl::set_popup_open(ctx, popup_id, !open);
    quorl::PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = button_id;
    show.width = kDeployPopupWidth;
    if (!quorl::begin_popup(ctx, show).visible) return;
    if (content) content(ctx);
    quorl::end_popup(ctx);
}

}  // namespace views
