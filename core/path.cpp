#include "core/path.h"

#include <system_error>
#include <type_traits>

#include "core/utf8.h"

namespace core {

namespace {

// UTF-16 (Windows paths) to UTF-8; an unpaired surrogate becomes U+FFFD.
[[maybe_unused]] std::string narrow_utf16(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t unit = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
        std::uint32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        append_utf8(out, code);  // lone surrogates come out as U+FFFD
    }
    return out;
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
    // The conversion refuses broken UTF-8, so it never sees any.
    std::string valid = valid_utf8(text);
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
}

std::filesystem::path path_from_bytes(std::string_view text) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>)
        return std::filesystem::path(std::string(text));
    else
        return path_from_utf8(text);
}

// Windows paths are UTF-16, which may hold unpaired surrogates; the
// standard conversion throws on those.
template <class Path>
std::string native_to_utf8(const Path& path) {
    if constexpr (std::is_same_v<typename Path::value_type, wchar_t>) {
        return narrow_utf16(path.native());
    } else {
        std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
}

std::string path_to_utf8(const std::filesystem::path& path) { return native_to_utf8(path); }

bool is_folder(std::string_view path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path_from_utf8(path), error);
}

}  // namespace core
