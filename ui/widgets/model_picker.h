// The model picker of the prompt composer's toolbar: a compact trigger with
// the chosen model's name and a chevron that opens a menu of all models,
// each with its name, an optional badge and description, and a check mark
// on the chosen one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ModelChoice {
    std::string_view name, description, badge, icon; // empty: absent; no name shows "Model"
};

struct PickerStyle {
    SidePadding padding;
    bool quiet = false; // no border; a fill only while hovered or open
    std::uint8_t density = 255;
    std::uint8_t placement = 0; // 0: above, left-aligned
};

constexpr std::uint32_t kModelMenuKey = 0x30DEu;
constexpr float kModelMenuWidth = 300;

// True in the frame the user picked another model. An index outside the
// list is written back as 0.
bool model_picker(Ctx& ctx, std::string_view label, std::span<const ModelChoice> models,
                  std::int32_t* selected_model, const PickerStyle& style = {});

} // namespace quorl
