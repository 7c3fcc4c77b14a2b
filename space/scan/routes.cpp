/*
 * Turns source texts into one sorted list of routes. extract_api_routes picks a reader for each
 * file by its extension, or by the name urls.py for Django. The Django, Rust and file-route
 * readers append through a Finder, while Python files and scripts whose place gives no routes are
 * answered by FrameworkRoutes, built over all sources beforehand. They fill the same vector, which
 * is cut at the limit, sorted and then freed of repeats.
 */
#include "space/scan/routes.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/alpha.h"
#include "core/names.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/scan/approutes.h"

namespace scan {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// Upper case, and in the order method_rank counts: moving an entry changes how routes sort.
constexpr std::array<string_view, 7> kMethods = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};

bool is_decimal_digit(std::uint32_t ch) {
    if (ch >= '0' && ch <= '9') return true;
    // The decimal digits of the scripts most often seen in identifiers.
    constexpr std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F}, {0x09E6, 0x09EF}, {0x0E50, 0x0E59}, {0xFF10, 0xFF19}};
    for (const auto& [first, last] : ranges)
        if (ch >= first && ch <= last) return true;
    return false;
}

bool is_identifier_char(std::uint32_t ch) {
    return ch == '_' || ch == '$' || is_decimal_digit(ch) || core::is_alphabetic(ch);
}

// The character that ends right before `pos`, or nothing at the start.
std::optional<std::uint32_t> char_before(string_view text, std::size_t pos) {
    if (pos == 0) return std::nullopt;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, at most four bytes in all,
    // the longest a UTF-8 character can be.
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const core::DecodedChar decoded = core::decode_utf8(text, start);
    // The character decoded from there has to end exactly at pos; if it doesn't, the bytes are
    // malformed and the replacement character stands for them.
    if (start + decoded.length != pos) return core::replacement_char;
    return decoded.code;
}

// Tells a whole word from the tail of a longer one: "get(" inside "budget(" follows a "d" and is
// refused, while in ".get(" it follows a dot and is taken. False at the start of the text.
bool follows_identifier_char(string_view text, std::size_t pos) {
    const auto before = char_before(text, pos);
    return before && is_identifier_char(*before);
}

// The identifier that starts at `pos` (possibly empty).
string_view identifier_at(string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size()) {
        const core::DecodedChar decoded = core::decode_utf8(text, end);
        if (!is_identifier_char(decoded.code)) break;
        end += decoded.length;
    }
    return text.substr(pos, end - pos);
}

// Gives text.size() when nothing but white space is left, a position substr still accepts.
std::size_t skip_white_space(string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const core::DecodedChar decoded = core::decode_utf8(text, pos);
        if (!core::is_white_space(decoded.code)) break;
        pos += decoded.length;
    }
    return pos;
}

// White space removed from the start only.
string_view trimmed_start(string_view line) { return line.substr(skip_white_space(line, 0)); }

std::string ascii_upper(string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool is_method(string_view word) { return std::find(kMethods.begin(), kMethods.end(), word) != kMethods.end(); }

// GET ranks 0 and OPTIONS 6; a name outside the list, such as ANY, ranks 7 and so sorts last.
int method_rank(string_view method) {
    for (std::size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i] == method) return static_cast<int>(i);
    return static_cast<int>(kMethods.size());
}

struct Line {
    string_view text;  // without its line feed and a carriage return before it
    std::uint64_t number = 0;
};

std::vector<Line> split_lines(string_view text) {
    std::vector<Line> lines;
    std::size_t from = 0;
    std::uint64_t number = 1;
    // The test includes from == text.size(), so an empty text gives one empty line, and a text
    // that ends in a line feed gives an empty last line. A carriage return at the very end, with
    // no line feed after it, stays in the line.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        const bool last = end == npos;
        if (last) end = text.size();
        string_view line = text.substr(from, end - from);
        if (!last && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back({line, number++});
        if (last) break;
        from = end + 1;
    }
    return lines;
}

// Line numbers of positions in one text, from the offsets of its line feeds.
class LineIndex {
public:
    explicit LineIndex(string_view text) {
        for (std::size_t at = text.find('\n'); at != npos; at = text.find('\n', at + 1)) feeds_.push_back(at);
    }
    std::uint64_t line_of(std::size_t pos) const {
        return 1 + static_cast<std::uint64_t>(std::lower_bound(feeds_.begin(), feeds_.end(), pos) - feeds_.begin());
    }

private:
    std::vector<std::size_t> feeds_;
};

// Appends the routes of one file to the shared list. It keeps a view of the path and a reference
// to the vector, so both must outlive it; each route gets its own copy of the path.
class Finder {
public:
    Finder(string_view file, std::vector<Route>& out) : file_(file), out_(out) {}
    void add(std::string method, std::string path, std::uint64_t line) {
        out_.push_back(Route{std::move(method), std::move(path), std::string(file_), line});
    }

private:
    string_view file_;
    std::vector<Route>& out_;
};

// --- Django URL lists (urls.py) ---

void django_routes(string_view text, Finder& found) {
    for (const Line& line : split_lines(text)) {
        const string_view body = trimmed_start(line.text);
        // A line with include( hands a prefix over to another URL list and declares no route of
        // its own.
        if (body.starts_with('#') || body.find("include(") != npos) continue;
        std::optional<string_view> literal;
        bool regex = false;
        // Looked for first because "re_path(" also contains "path(". The identifier check in the
        // other branch keeps out names such as "my_path(".
        if (const std::size_t at = body.find("re_path("); at != npos) {
            literal = string_literal_at(body.substr(at + 8));
            regex = true;
        } else if (const std::size_t at = body.find("path("); at != npos && !follows_identifier_char(body, at)) {
            literal = string_literal_at(body.substr(at + 5));
        }
        if (!literal) continue;
        string_view path = *literal;
        // The anchors belong to the pattern, not to the address: r"^users/$" becomes "users/" and
        // is stored as "/users/".
        if (regex) {
            while (path.starts_with('^')) path.remove_prefix(1);
            while (path.ends_with('$')) path.remove_suffix(1);
        }
        // The line names no HTTP method, hence ANY. Django patterns are written without the
        // leading slash, so it is added here.
        found.add("ANY", "/" + std::string(path), line.number);
    }
}

// --- Rust ---

void rust_routes(string_view text, Finder& found) {
    // Attributes are read line by line; the .route( calls further down are searched in the whole
    // text, because their arguments may span several lines.
    for (const Line& line : split_lines(text)) {
        const string_view body = trimmed_start(line.text);
        if (!body.starts_with("#[")) continue;
        const string_view name = identifier_at(body, 2);
        // In #[get("/users")] the name is "get", so paren is 5, where "(" must stand. Other
        // attributes, such as #[derive(...)], fail the method test.
        const std::size_t paren = 2 + name.size();
        const std::string method = ascii_upper(name);
        if (!is_method(method) || paren >= body.size() || body[paren] != '(') continue;
        if (const auto literal = string_literal_at(body.substr(paren + 1)))
            found.add(method, std::string(*literal), line.number);
    }
    const LineIndex lines(text);
    constexpr string_view call = ".route(";
    for (std::size_t at = text.find(call); at != npos; at = text.find(call, at + 1)) {
        const std::size_t from = at + call.size();
        const auto literal = string_literal_at(text.substr(from));
        // Requiring a literal that starts with "/" leaves out calls of other functions named
        // route.
        if (!literal || !literal->starts_with('/')) continue;
        std::size_t end = from;
        // Depth starts at 1 for the parenthesis already passed. In .route("/u",
        // get(list).post(add)) it goes to 2 and back to 1 for each handler, and the last ")"
        // brings it to 0. A call that is never closed runs to the end of the text.
        for (int depth = 1; end < text.size(); ++end) {
            if (text[end] == '(') ++depth;
            if (text[end] == ')' && --depth == 0) break;
        }
        const string_view arguments = text.substr(from, end - from);
        const std::uint64_t line = lines.line_of(at);
        bool any_method = false;
        // Each method is added once per call: get(list).post(add) on "/u" gives GET /u and POST
        // /u, both with the line of ".route(".
        for (const string_view method : kMethods) {
            const std::string word = core::ascii_lower(method) + "(";
            for (std::size_t hit = arguments.find(word); hit != npos; hit = arguments.find(word, hit + 1))
                if (!follows_identifier_char(arguments, hit)) {
                    found.add(std::string(method), std::string(*literal), line);
                    any_method = true;
                    break;
                }
        }
        // The catch-all counts only when no method was named in the same call.
        if (!any_method && arguments.find("any(") != npos) found.add("ANY", std::string(*literal), line);
    }
}

// --- JavaScript and TypeScript ---

std::vector<string_view> split_path(string_view path) {
    // There is at least one part even without a slash, which is why callers may use back() and
    // size() - 1: "b.ts" gives just "b.ts".
    std::vector<string_view> parts;
    std::size_t from = 0;
    for (std::size_t slash = path.find('/'); slash != npos; slash = path.find('/', from)) {
        parts.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    parts.push_back(path.substr(from));
    return parts;
}

// The method an exported handler's name gives, if any.
std::optional<std::string> exported_handler(string_view body) {
    if (!body.starts_with("export ")) return std::nullopt;
    body.remove_prefix(7);
    if (body.starts_with("async ")) body.remove_prefix(6);
    bool declared = false;
    for (const string_view word : {"function ", "const ", "let ", "var "})
        if (body.starts_with(word)) {
            body.remove_prefix(word.size());
            declared = true;
            break;
        }
    if (!declared) return std::nullopt;
    const string_view name = identifier_at(body, 0);
    // The comparison is case-sensitive: an exported GET is a handler, an exported get is an
    // ordinary function.
    if (is_method(name)) return std::string(name);
    if (name == "fallback") return "ANY";
    return std::nullopt;
}

// SvelteKit's +server files under routes/ and Next.js's route files under
// app/; false when the file has no such folder above it.
bool file_routes(const std::vector<string_view>& parts, string_view stem, string_view text, Finder& found) {
    const string_view root = stem == "+server" ? "routes" : stem == "route" ? "app" : "";
    if (root.empty()) return false;
    const std::size_t folders = parts.size() - 1;
    std::optional<std::size_t> nearest;
    // Searches upwards from the file, so the innermost matching folder is the root. Testing before
    // the decrement ends the loop at 0 without wrapping the unsigned index.
    for (std::size_t i = folders; i-- > 0;)
        if (parts[i] == root) {
            nearest = i;
            break;
        }
    if (!nearest) return false;
    std::string path = "/";
    for (std::size_t i = *nearest + 1; i < folders; ++i) {
        const string_view folder = parts[i];
        // Folders in parentheses and those starting with "@" don't show in the address:
        // app/(shop)/cart/route.ts gives "/cart".
        if ((folder.starts_with('(') && folder.ends_with(')')) || folder.starts_with('@')) continue;
        if (path.size() > 1) path += '/';
        path += folder;
    }
    for (const Line& line : split_lines(text))
        if (auto method = exported_handler(trimmed_start(line.text))) found.add(std::move(*method), path, line.number);
    // True even when no handler was found: the place has settled what the file is, and the caller
    // must not read it for framework calls as well.
    return true;
}

// Next.js pages router: pages/api/...; false when the file is not one.
bool pages_route(const std::vector<string_view>& parts, string_view stem, string_view text, Finder& found) {
    if (stem.starts_with('_')) return false;
    const std::size_t folders = parts.size() - 1;
    std::size_t api = 0;
    // Written as i + 1 < folders because folders may be 0, where folders - 1 would wrap. A match
    // sets api to 1 or more, so 0 can mean that none was found.
    for (std::size_t i = 0; i + 1 < folders; ++i)
        if (parts[i] == "pages" && parts[i + 1] == "api") {
            api = i + 1;
            break;
        }
    if (api == 0) return false;
    std::string path;
    for (std::size_t i = api; i < folders; ++i) path += "/" + std::string(parts[i]);
    // An index file answers for its folder: pages/api/users/index.ts gives "/api/users", and
    // pages/api/users/[id].ts gives "/api/users/[id]".
    if (stem != "index") path += "/" + std::string(stem);
    std::uint64_t number = 1;
    for (const Line& line : split_lines(text))
        if (line.text.find("export default") != npos) {
            number = line.number;
            break;
        }
    found.add("ANY", path, number);
    return true;
}

// True when the file's place gives its routes; else the calls in it do.
bool script_file_routes(string_view path, string_view text, Finder& found) {
    const std::vector<string_view> parts = split_path(path);
    const string_view name = parts.back();
    const string_view stem = name.substr(0, name.find('.'));
    // The second reader is tried only when the first refuses the file, so a file's routes are
    // never added by both.
    return file_routes(parts, stem, text, found) || pages_route(parts, stem, text, found);
}

enum class Family { None, Django, Python, Rust, Script };

Family family_of(string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == npos) return Family::None;
    const string_view extension = path.substr(dot + 1);
    if (extension == "py") {
        const std::size_t slash = path.rfind('/');
        return path.substr(slash == npos ? 0 : slash + 1) == "urls.py" ? Family::Django : Family::Python;
    }
    if (extension == "rs") return Family::Rust;
    for (const string_view script : {"ts", "js", "tsx", "jsx", "mjs", "cjs", "mts"})
        if (extension == script) return Family::Script;
    return Family::None;
}

}  // namespace

std::optional<std::string_view> string_literal_at(std::string_view text) {
    std::size_t at = skip_white_space(text, 0);
    // The "r" is skipped only with a quote right behind it, so an identifier such as "route" is
    // still no literal.
    if (at + 1 < text.size() && text[at] == 'r' && (text[at + 1] == '"' || text[at + 1] == '\'')) ++at;
    if (at >= text.size()) return std::nullopt;
    const char quote = text[at];
    if (quote != '"' && quote != '\'' && quote != '`') return std::nullopt;
    const std::size_t close = text.find(quote, at + 1);
    if (close == npos) return std::nullopt;
    return text.substr(at + 1, close - at - 1);
}

bool route_order(const Route& a, const Route& b) {
    if (a.path != b.path) return a.path < b.path;
    const int rank_a = method_rank(a.method), rank_b = method_rank(b.method);
    if (rank_a != rank_b) return rank_a < rank_b;
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
}

std::vector<Route> extract_api_routes(std::span<const RouteSource> sources) {
    std::vector<Route> routes;
    // Built from all sources before the loop, since the prefix of a route can be set in another
    // file; routes_of then takes the index into the same span.
    const FrameworkRoutes framework(sources);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const RouteSource& source = sources[i];
        Finder found(source.path, routes);
        switch (family_of(source.path)) {
            case Family::Django: django_routes(source.text, found); break;
            case Family::Python: framework.routes_of(i, routes); break;
            case Family::Rust: rust_routes(source.text, found); break;
            case Family::Script:
                if (!script_file_routes(source.path, source.text, found)) framework.routes_of(i, routes);
                break;
            case Family::None: break;
        }
        // Checked after each file, so one file may overshoot and is cut back. This comes before
        // the sort: which routes stay depends on the order of sources, and repeats count towards
        // the limit.
        if (routes.size() >= kMaxRoutes) {
            routes.resize(kMaxRoutes);
            break;
        }
    }
    std::stable_sort(routes.begin(), routes.end(), route_order);
    const auto repeated = std::unique(routes.begin(), routes.end(), [](const Route& kept, const Route& next) {
        return kept.method == next.method && kept.path == next.path && kept.file == next.file;
    });
    routes.erase(repeated, routes.end());
    return routes;
}

}  // namespace scan
