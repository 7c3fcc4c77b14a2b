/*
 * Rewrites one line of a requirements file at a time. The caller passes the same `matched` flag
 * for each line in file order: it starts false, the first line naming the package sets it, and
 * later lines then come back unchanged.
 */
#include "space/deps/pin.h"

#include "core/text.h"

namespace deps {

namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

std::string normalize_dist_name(std::string_view name) {
    std::string out = core::ascii_lower(name);
    for (char& c : out)
        if (c == '_') c = '-';
    return out;
}

std::string pin_requirement_line(std::string_view line, std::string_view package, std::string_view version,
                                 bool& matched) {
    std::string_view text = core::trim_white_space(line);
    // Lines starting with "-" are options such as "-r base.txt", not packages.
    if (matched || text.empty() || text.starts_with('#') || text.starts_with('-')) return std::string(line);
    std::size_t name_end = 0;
    while (name_end < text.size() && is_name_char(text[name_end])) ++name_end;
    const std::string_view name = text.substr(0, name_end);
    if (name.empty() || normalize_dist_name(name) != normalize_dist_name(package)) return std::string(line);
    matched = true;

    const bool continued = text.ends_with('\\');
    // The backslash comes off before the marker is read, or it would be copied into it.
    if (continued) text = core::trim_white_space(text.substr(0, text.size() - 1));
    std::string out(name);
    if (name_end < text.size() && text[name_end] == '[') {
        const std::size_t close = text.find(']', name_end + 1);
        if (close != std::string_view::npos) out += text.substr(name_end, close - name_end + 1);
    }
    out += "==";
    out += version;
    // "Foo[bar]>=1 ; python_version<'3'" pinned at 2.0 becomes "Foo[bar]==2.0;
    // python_version<'3'".
    if (const std::size_t semi = text.find(';'); semi != std::string_view::npos) {
        out += "; ";
        out += core::trim_white_space(text.substr(semi + 1));
    }
    if (continued) out += " \\";
    return out;
}

}  // namespace deps
