#pragma once
// Short labels several project views share, each made from a list of
// values: a chip's label, a name with its version, counted words, the
// dependency filter tabs, a digest in hexadecimal and the texts of the
// resources table. Plain functions without state.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace views {

// The kind of an attachment chip that holds a link (the others hold a path).
inline constexpr std::uint8_t kLinkChip = 2;

// A link loses every leading "https://", then every leading "http://"; a
// file shows its last named component (bad UTF-8 replaced), or the whole
// text when the path names none.
std::string attachment_label(std::uint8_t kind, std::string_view text);

// "{name} {version}", or the name alone for an empty version.
std::string name_with_version(std::string_view name, std::string_view version);

// One "{count} {word}" per pair, the count with thousands separators.
std::vector<std::string> count_words(std::span<const std::pair<std::string_view, std::uint64_t>> pairs);

// The dependency list's filters, 0 to 4.
inline constexpr std::array<std::string_view, 5> kFilterNames = {"Other", "Dev tools", "All", "Outdated",
                                                                 "Vulnerable"};
// One "{filter} · {count}" per filter.
std::vector<std::string> filter_tab_labels(std::span<const std::uint8_t> filters,
                                           const std::function<std::uint64_t(std::uint8_t)>& count);

// Appends the eight words of a SHA-256 digest as 64 lower-case hex digits.
void hex_digest(std::span<const std::uint32_t, 8> words, std::string& out);

// "9.9%", "10%", or "…" while no share is known.
std::string cpu_share_text(std::optional<float> share);
// "999 MB", then from 1000 MiB on "1.0 GB".
std::string memory_text(std::uint64_t bytes);

}  // namespace views
