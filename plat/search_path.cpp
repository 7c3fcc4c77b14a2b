/*
 * Joins several PATH texts into one without repeats, and picks the first Python name that a PATH
 * text can supply. The merge keeps views into the caller's strings and copies text only when it
 * builds the result.
 */
#include "plat/search_path.h"

#include "core/text.h"
#include "plat/host.h"

namespace plat {

namespace {

bool same_entry(std::string_view a, std::string_view b, bool fold_case) {
    return fold_case ? core::ascii_iequals(a, b) : a == b;
}

}  // namespace

std::string merge_search_paths(const std::vector<std::string>& sources, char separator, bool fold_case) {
    std::vector<std::string_view> kept;
    for (const std::string& source : sources) {
        std::string_view rest = source;
        while (true) {
            std::size_t cut = rest.find(separator);
            std::string_view piece = core::trim(rest.substr(0, cut));
            if (!piece.empty()) {
                bool seen = false;
                for (std::string_view k : kept)
                    if (same_entry(k, piece, fold_case)) seen = true;
                // The first spelling wins: with ';' and fold_case, "C:\A; c:\a ;D:\B" becomes
                // "C:\A;D:\B".
                if (!seen) kept.push_back(piece);
            }
            // The last piece has no separator after it. Without this exit, npos + 1 would wrap to
            // 0 and the loop would never end.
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

std::optional<std::string_view> python_on_path(std::string_view search_path) {
    for (std::string_view name : python_names())
        if (find_program_on_path(search_path, name)) return name;
    return std::nullopt;
}

}  // namespace plat
