#pragma once
// The software renderer as a window's quorl texture store: the frame
// context owns this adapter, the window keeps the renderer itself, and both
// see the same texture slots.

#include <memory>

#include "render/software.h"
#include "ui/ctx.h"

namespace render {

std::unique_ptr<quorl::PlatformHook> software_texture_store(std::shared_ptr<SoftwareRenderer> renderer);

}  // namespace render
