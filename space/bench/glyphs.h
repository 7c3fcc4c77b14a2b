#pragma once
// The icon-font glyphs the bench draws, and its small shared pieces.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "space/checks/helpers.h"
#include "ui/quorl.h"
#include "ui/widgets/badge.h"

namespace bench {

inline constexpr std::uint32_t kIconApi = 0xE0E8, kIconNotInCode = 0xE152, kIconRun = 0xE13C, kIconClose = 0xE1B2,
                               kIconOpen = 0xE1F9, kIconSend = 0xE152, kIconDot = 0xE44F, kIconRemove = 0xE18E,
                               kIconSuggest = 0xE412, kIconSave = 0xE14D, kIconCheck = 0xE226, kIconBefore = 0xE06E,
                               kIconAfter = 0xE06F, kIconStep = 0xE1D0, kIconEnvMissing = 0xE077, kIconEnv = 0xE106;

inline std::string glyph(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

inline void method_badge(quorl::Ctx& ctx, std::string_view method) {
    quorl::BadgeOptions options;
    options.tone = checks::method_class(method);
    options.size = 1;
    quorl::badge(ctx, method, options);
}

}  // namespace bench
