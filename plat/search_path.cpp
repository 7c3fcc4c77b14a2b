#include "plat/search_path.h"

namespace plat {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_entry(std::string_view a, std::string_view b, bool fold_case) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = fold_case ? ascii_lower(a[i]) : a[i];
        char y = fold_case ? ascii_lower(b[i]) : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string merge_search_paths(const std::vector<std::string>& sources, char separator, bool fold_case) {
    std::vector<std::string_view> kept;
    for (const std::string& source : sources) {
        std::string_view rest = source;
        while (true) {
            std::size_t cut = rest.find(separator);
            std::string_view piece = trimmed(rest.substr(0, cut));
            if (!piece.empty()) {
                bool seen = false;
                for (std::string_view k : kept)
                    if (same_entry(k, piece, fold_case)) seen = true;
                if (!seen) kept.push_back(piece);
            }
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) joined += separator;
        joined += kept[i];
    }
    return joined;
}

}  // namespace plat
