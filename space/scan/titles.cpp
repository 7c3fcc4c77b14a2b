/*
 * Sorts a source file by its path, giving it a title, a side of the project and a kind of code,
 * with no state beyond fixed tables. The title comes from the file's stem or, for an entry file,
 * from the folder that holds it. Side and kind split the path into lower-cased folders and an
 * extension, then run through ordered rules where the first match returns, so moving a rule
 * changes answers. The file's text matters to the kind alone, and only late in its rules.
 */
#include "space/scan/titles.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/alpha.h"
#include "core/text.h"
#include "core/utf8.h"

namespace scan {

namespace {

// Compared with the whole stem, case included. The three word lists below are instead sought
// anywhere in a lower-cased stem, so their words must stay lower-case.
constexpr std::array<std::string_view, 7> kEntryStems = {"mod", "page", "index", "route", "+page", "+server", "__init__"};
constexpr std::array<std::string_view, 10> kAuthWords = {"auth",    "login", "logout", "signin",     "signup",
                                                                "session", "oauth", "jwt",    "permission", "password"};
constexpr std::array<std::string_view, 9> kMathWords = {"math",  "geom",    "vector",  "matrix", "calc",
                                                                "stats", "algebra", "physics", "numeric"};
constexpr std::array<std::string_view, 2> kUtilWords = {"util", "helper"};
// Each pattern needs at least one of "(", "@", "#" or ":", because holds_route_pattern files it
// under the first of them.
constexpr std::array<std::string_view, 16> kRoutePatterns = {
    "app.get(",   "app.post(",  "app.put(",   "app.delete(", "router.get(", "router.post(",
    "@app.route", "@app.get",   "@app.post",  "@router.",    "@get(",       "@post(",
    "#[get(",     "#[post(",    "router::new()", "fastify.get("};

// Whether `text` holds one of kRoutePatterns in any letter case, in one
// pass: each pattern is looked for only where its anchor (its first "(",
// "@", "#" or ":") stands in the text.
bool holds_route_pattern(std::string_view text) {
    struct Anchored {
        std::string_view pattern;
        std::size_t anchor;
    };
    // Built on the first call and then shared. Filing by one exact byte still finds any letter
    // case, since no anchor is a letter: "app.get(" stands under "(" with anchor 7.
    static const auto by_anchor = [] {
        std::array<std::vector<Anchored>, 256> table;
        for (std::string_view pattern : kRoutePatterns) {
            const std::size_t anchor = pattern.find_first_of("(@#:");
            table[static_cast<unsigned char>(pattern[anchor])].push_back({pattern, anchor});
        }
        return table;
    }();
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto& here = by_anchor[static_cast<unsigned char>(text[at])];
        for (const Anchored& candidate : here) {
            // The pattern begins before its anchor: a "(" at 10 puts "app.get(" at 3. This test
            // keeps the subtraction from wrapping below zero, and the size test keeps the pattern
            // within the text.
            if (at < candidate.anchor) continue;
            const std::size_t start = at - candidate.anchor;
            if (text.size() - start < candidate.pattern.size()) continue;
            if (core::ascii_iequals(text.substr(start, candidate.pattern.size()), candidate.pattern)) return true;
        }
    }
    return false;
}

std::string_view last_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Every name but the last, lower-cased.
std::vector<std::string> lower_folders(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
        out.push_back(core::ascii_lower(path.substr(start, slash - start)));
        start = slash + 1;
    }
    return out;
}

// Cuts at the last dot where file_stem cuts at the first: "card.test.tsx" has the extension "tsx"
// and the stem "card".
std::string_view extension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

// Words match as substrings, so "useLogin.ts" holds "login".
template <class Words>
bool lower_stem_holds(std::string_view path, const Words& words) {
    const std::string stem = core::ascii_lower(file_stem(path));
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return stem.find(w) != std::string::npos; });
}

bool one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

bool has_folder(const std::vector<std::string>& folders, std::initializer_list<std::string_view> names) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return one_of(f, names); });
}

// Decimal digits of the scripts that have their own.
bool is_digit(std::uint32_t c) {
    constexpr std::array<std::uint32_t, 10> zeros = {0x30,  0x660, 0x6F0, 0x7C0, 0x966,
                                                     0x9E6, 0xA66, 0xE50, 0xFF10, 0x1D7CE};
    return std::any_of(zeros.begin(), zeros.end(), [&](std::uint32_t zero) { return c >= zero && c <= zero + 9; });
}

// The upper case of one character; "ß" has two.
std::string upper(std::uint32_t c) {
    std::string out;
    if (c == 0xDF) return "SS";
    // These Latin, Greek and Cyrillic small letters stand 0x20 above their capitals; the division
    // sign 0xF7 and the final sigma 0x3C2 do not, so they stay unchanged. From 0x100 to 0x17F the
    // two cases alternate: the capital is the even code (0x101 gives 0x100), except from 0x139 to
    // 0x148 and from 0x179, where it is the odd one (0x13A gives 0x139).
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        c -= 0x20;
    else if (c >= 0x450 && c <= 0x45F)
        c -= 0x50;
    else if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F)
        c = ((c >= 0x139 && c <= 0x148) || c >= 0x179) ? (c % 2 == 0 ? c - 1 : c) : (c % 2 == 1 ? c - 1 : c);
    core::append_utf8(out, c);
    return out;
}

}  // namespace

bool is_letter_or_digit(std::uint32_t code) { return is_digit(code) || core::is_alphabetic(code); }

std::string_view file_stem(std::string_view path) {
    std::string_view name = last_name(path);
    return name.substr(0, name.find('.'));
}

bool is_entry_stem(std::string_view path) {
    const std::string_view stem = file_stem(path);
    return std::find(kEntryStems.begin(), kEntryStems.end(), stem) != kEntryStems.end();
}

std::string file_title(std::string_view path) {
    std::string_view base = file_stem(path);
    // An entry file outside any folder keeps its own stem: "index.ts" gives "Index".
    if (const std::size_t slash = path.rfind('/'); slash != std::string_view::npos && is_entry_stem(path)) {
        const std::string_view folder = path.substr(0, slash);
        base = last_name(folder);
    }

    // Trimming and upper-casing work on decoded characters, because a letter may take several
    // bytes.
    std::vector<std::uint32_t> chars;
    for (std::size_t at = 0; at < base.size();) {
        const core::DecodedChar c = core::decode_utf8(base, at);
        chars.push_back(c.code);
        at += c.length;
    }
    auto first = std::find_if(chars.begin(), chars.end(), is_letter_or_digit);
    // base() turns the reverse hit into the position just past the last letter or digit. With no
    // hit, as for the empty stem of ".env", both iterators are the end and the path itself becomes
    // the title.
    auto last = std::find_if(chars.rbegin(), std::make_reverse_iterator(first), is_letter_or_digit).base();
    if (first == last) return std::string(path);

    std::string title = upper(*first);
    for (auto c = first + 1; c != last; ++c) core::append_utf8(title, *c == '-' || *c == '_' ? ' ' : *c);
    return title;
}

Side file_side(std::string_view path) {
    const std::vector<std::string> folders = lower_folders(path);
    // The outer folder is decided before the inner one, so "server/web/x.ts" is Backend. A third
    // folder is not looked at: "src/core/api/x.ts" falls through to its extension and is Shared.
    for (std::size_t i = 0; i < folders.size() && i < 2; ++i) {
        if (one_of(folders[i], {"ui", "web", "www", "app", "pages", "client", "webapp", "mobile", "frontend",
                                "components"}))
            return Side::Frontend;
        if (one_of(folders[i], {"api", "server", "worker", "workers", "service", "services", "backend", "functions"}))
            return Side::Backend;
    }
    const std::string_view ext = extension(path);
    if (one_of(ext, {"py", "go"})) return Side::Backend;
    if (one_of(ext, {"tsx", "jsx", "vue", "htm", "css", "html", "scss", "sass", "less", "svelte"})) return Side::Frontend;
    return Side::Shared;
}

NodeKind file_kind(std::string_view path, std::string_view text) {
    const std::vector<std::string> folders = lower_folders(path);
    const std::string_view ext = extension(path);
    const std::string_view stem = file_stem(path);
    const std::string lower_stem = core::ascii_lower(stem);

    // Style and markup files are settled before any name is read, so "auth/login.html" is Static,
    // not Auth.
    if (one_of(ext, {"htm", "css", "html", "scss", "sass", "less"})) return NodeKind::Static;
    if (has_folder(folders, {"css", "style", "styles", "static", "templates"})) return NodeKind::Static;
    if (has_folder(folders, {"auth", "security", "identity", "authorization", "authentication"})) return NodeKind::Auth;
    // Stands before the Api and Component rules, so "src/api/session.ts" and
    // "components/LoginForm.tsx" are both Auth.
    if (lower_stem_holds(path, kAuthWords)) return NodeKind::Auth;
    if (has_folder(folders, {"api", "apis", "routes", "router", "routers", "handlers", "endpoints", "controller",
                             "controllers"}))
        return NodeKind::Api;
    if (one_of(stem, {"urls", "route", "routes", "router", "+server"})) return NodeKind::Api;
    if (one_of(ext, {"svelte", "tsx", "jsx", "vue"})) return NodeKind::Component;
    if (has_folder(folders, {"ui", "widgets", "component", "components"})) return NodeKind::Component;
    // Name words for Math win over the Util and Data rules below: "models/matrix.py" is Math
    // although its folder would make it Data.
    if (lower_stem_holds(path, kMathWords) || has_folder(folders, {"math"})) return NodeKind::Math;
    if (lower_stem_holds(path, kUtilWords) || has_folder(folders, {"util", "utils", "tools", "helper", "helpers", "common"}))
        return NodeKind::Util;
    if (has_folder(folders, {"db", "dto", "model", "store", "types", "models", "schema", "entity", "stores", "schemas",
                             "entities", "database", "repositories"}) ||
        one_of(lower_stem, {"db", "model", "store", "types", "models", "schema", "schemas", "database"}))
        return NodeKind::Data;
    if (has_folder(folders, {"lib", "pkg", "libs", "crates", "packages", "internal"})) return NodeKind::Lib;
    // The one rule that reads the text, and the costliest, so it runs after the cheaper path
    // rules. It stands before the Feature folders so that "app/main.py" holding "@app.get" is Api.
    if (holds_route_pattern(text)) return NodeKind::Api;
    // An entry file needs two folders above it to count as a feature: "src/billing/index.ts" is
    // one, while "src/index.ts" ends as Logic.
    if (has_folder(folders, {"app", "pages", "views", "feature", "features", "screens", "modules"}) ||
        (is_entry_stem(path) && folders.size() >= 2))
        return NodeKind::Feature;
    if (has_folder(folders, {"lambdas", "functions"})) return NodeKind::Function;
    return NodeKind::Logic;
}

}  // namespace scan
