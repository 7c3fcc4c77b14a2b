#pragma once
// The Deploy button of the project page, which opens the deploy popup.

#include <functional>

#include "ui/quorl.h"

namespace views {

// Wide: a "Deploy" button with its glyph; else the glyph alone. Pressing it
// toggles the popup "deploy-pop", whose body `content` draws.
void deploy_button(quorl::Ctx& ctx, bool wide, const std::function<void(quorl::Ctx&)>& content);

}  // namespace views
