#pragma once
// Short labels several project views share: a chip's label, a name with its
// version and the texts of the resources table. Plain functions without
// state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace views {

// The kind of an attachment chip that holds a link (the others hold a path).
inline constexpr std::uint8_t kLinkChip = 2;

// A link loses every leading "https://", then every leading "http://"; a
// file shows its last named component (bad UTF-8 replaced), or the whole
// text when the path names none.
std::string attachment_label(std::uint8_t kind, std::string_view text);

// "{name} {version}", or the name alone for an empty version.
std::string name_with_version(std::string_view name, std::string_view version);

// "9.9%", "10%", or "…" while no share is known.
std::string cpu_share_text(std::optional<float> share);
// "999 MB", then from 1000 MiB on "1.0 GB".
std::string memory_text(std::uint64_t bytes);

}  // namespace views
