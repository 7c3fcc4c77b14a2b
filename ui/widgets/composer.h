// The prompt composer: the input box of a conversation with a coding agent,
// a rounded frame holding a growing multi-line text area, attachment chips
// above it and a toolbar below (attach, model picker, a round Send button
// that turns into Stop while an answer streams). It returns action flags;
// the caller owns the text, attachments and models.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ui/widgets/model_picker.h"
#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ComposerOptions {
    SidePadding padding;
    float width = 0;
    std::uint8_t width_kind = 0; // both zero: fill
    std::span<const std::string_view> attachments;
    std::span<const ModelChoice> models;
    std::span<const std::uint64_t> thumbnails; // 0: no picture
    std::string_view placeholder = "Ask anything";
    std::int32_t* removed_attachment = nullptr;
    std::int32_t* selected_model = nullptr;
    std::uint64_t max_chars = 0; // 0: unlimited
    std::string_view send_label = "Send";
    bool drop_target = false;
    Colour drop_background = 0;
    float drop_glow = 0;
    Colour drop_border = 0, drop_border_hover = 0;
    std::int32_t max_rows = 0; // below 1: 8
    std::int32_t min_rows = 0; // below 1: 1
    bool streaming = false;
    bool hide_attach = false;
    bool disabled = false;
    bool keep_arrow_keys = false;
    bool pending = false;
    bool send_attachments_alone = false;
    std::uint8_t density = 255;
};

enum ComposerAction : std::uint32_t {
    kComposerSend = 1, kComposerStop = 2, kComposerAttach = 4, kComposerRemove = 8, kComposerModelChanged = 16,
};

struct ComposerState {
    float button_scale = 0, button_scale_velocity = 0, focus = 0, drop_hover = 0;
};

constexpr std::uint32_t kComposerAreaKey = 0xF1E1Du;
constexpr std::uint32_t kComposerButtonKey = 0x5E7Du;

// Blank: empty or only spaces, tabs and line feeds.
bool composer_text_blank(std::string_view text);
std::uint32_t prompt_composer(Ctx& ctx, std::string_view label, std::string& text, const ComposerOptions& options = {});
bool composer_has_focus(const Ctx& ctx, std::string_view label);
// (anchor, caret) byte offsets; empty until the text area was drawn.
std::optional<std::pair<std::size_t, std::size_t>> composer_selection(Ctx& ctx, std::string_view label);
void set_composer_selection(Ctx& ctx, std::string_view label, std::size_t anchor, std::size_t caret);

} // namespace quorl
