#include "space/views/labeltext.h"

#include <cstdio>

#include "core/utf8.h"

namespace views {

namespace {

std::string_view drop_repeated(std::string_view text, std::string_view prefix) {
    while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return text;
}

std::string formatted(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string attachment_label(std::uint8_t kind, std::string_view text) {
    if (kind == kLinkChip) return std::string(drop_repeated(drop_repeated(text, "https://"), "http://"));
    std::string_view path = text;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (last.empty() || last == "." || last == "..") return core::valid_utf8(text);
    return core::valid_utf8(last);
}

std::string name_with_version(std::string_view name, std::string_view version) {
    std::string out(name);
    if (!version.empty()) {
        out += ' ';
        out += version;
    }
    return out;
}

std::string cpu_share_text(std::optional<float> share) {
    if (!share) return "\xE2\x80\xA6";
    return formatted(*share < 10 ? "%.1f%%" : "%.0f%%", double(*share));
}

std::string memory_text(std::uint64_t bytes) {
    const double megabytes = double(bytes) / 1048576.0;
    if (megabytes < 1000) return formatted("%.0f MB", megabytes);
    return formatted("%.1f GB", megabytes / 1024.0);
}

}  // namespace views
