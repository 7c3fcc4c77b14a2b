/*
 * Small text helpers for the route facts; the string_view results point into the caller's text.
 */
#include "space/scan/routefacts.h"

namespace scan {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

std::string upper(string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool is_method_name(string_view name) {
    for (const string_view method : {"get", "post", "put", "patch", "delete", "head", "options"})
        if (name == method) return true;
    return false;
}

// Every final slash goes: "/api//" becomes "/api" and "/" becomes empty, so a path starting with
// "/" can follow.
std::string without_final_slash(string_view prefix) {
    while (prefix.ends_with('/')) prefix.remove_suffix(1);
    return std::string(prefix);
}

string_view last_part(string_view dotted) {
    const std::size_t dot = dotted.rfind('.');
    return dot == npos ? dotted : dotted.substr(dot + 1);
}

// Without a dot nothing comes before: "app" gives an empty view here but "app" from last_part.
string_view before_last_part(string_view dotted) {
    const std::size_t dot = dotted.rfind('.');
    return dot == npos ? string_view() : dotted.substr(0, dot);
}

}  // namespace scan
