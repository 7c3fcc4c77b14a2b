/*
 * Each statement that python_statements cuts out goes to the decorator reader, the import reader,
 * or the maker and call readers in turn, and all of them append to one shared FileFacts. The
 * readers work on views into the statement buffer and copy into strings what they keep, so the
 * facts outlive that buffer. They judge a statement by its shape alone and pass over what does not
 * fit. Class bodies are followed by indent, so that the methods a class defines can later serve
 * routes that name only the class. python_worth_reading is a quick test on the raw text that needs
 * no statements.
 */
#include "space/scan/routefacts.h"

#include <algorithm>
#include <optional>

#include "core/text.h"
#include "space/scan/pysource.h"
#include "space/scan/routes.h"

// The facts of a Python source: Flask, Quart and FastAPI apps, APIRouters
// and Blueprints made (`app = Flask(__name__)`), names imported, blueprints
// registered and routers included, and routes declared by decorators
// (over any number of lines), by add_url_rule (a class-based view takes the
// methods its class defines) and by add_api_route.

namespace scan {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// Bytes from 0x80 up count as name bytes because Python allows non-ASCII letters in names. The
// cast matters: where plain char is signed, such a byte is negative and would fail the comparison.
bool ident_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The dotted name ("a", "a.b.c") that starts at `at`.
string_view dotted_at(string_view text, std::size_t at) {
    // A dot is taken only after a first name byte, so ".api" gives an empty name, and trailing
    // dots are given back, so "a.b." gives "a.b".
    std::size_t end = at;
    while (end < text.size() && (ident_byte(text[end]) || (text[end] == '.' && end > at))) ++end;
    while (end > at && text[end - 1] == '.') --end;
    return text.substr(at, end - at);
}

// The position after the quoted text that opens at `at`.
std::size_t after_quote(string_view text, std::size_t at) {
    const char quote = text[at];
    // A backslash takes the byte after it along, so an escaped quote does not end the text. That
    // step, like a quote that is never closed, can run past the end, hence the min.
    std::size_t k = at + 1;
    while (k < text.size() && text[k] != quote) k += text[k] == '\\' ? 2 : 1;
    return std::min(k + 1, text.size());
}

// The arguments between the bracket at `open` and its partner, split at
// commas outside brackets and strings, each trimmed.
std::vector<string_view> arguments_at(string_view text, std::size_t open) {
    // `open` must be the position of an opening bracket: it raises the depth to 1, and the commas
    // at that depth are the ones that split. `("/a", methods=["GET", "POST"])` gives two
    // arguments, because the inner comma stands at depth 2.
    std::vector<string_view> out;
    int depth = 0;
    std::size_t from = open + 1;
    for (std::size_t k = open; k < text.size();) {
        const char c = text[k];
        if (c == '"' || c == '\'') {
            // Jumping over the whole literal keeps a comma or bracket inside a path from splitting
            // the arguments or changing the depth.
            k = after_quote(text, k);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                const string_view last = core::trim(text.substr(from, k - from));
                // The check drops the empty piece after a trailing comma and the one between the
                // brackets of `f()`.
                if (!last.empty()) out.push_back(last);
                return out;
            }
        }
        if (c == ',' && depth == 1) {
            out.push_back(core::trim(text.substr(from, k - from)));
            from = k + 1;
        }
        ++k;
    }
    // Reached only when the bracket is never closed; the piece after the last comma is then left
    // out.
    return out;
}

// The value of `key=value` among the arguments.
std::optional<string_view> keyword_argument(const std::vector<string_view>& arguments, string_view key) {
    for (string_view argument : arguments) {
        if (!argument.starts_with(key)) continue;
        string_view rest = core::trim(argument.substr(key.size()));
        // Being a prefix is not enough: for the key "prefix", `prefix_x=1` leaves "_x=1", which
        // has no "=" in front. A comparison such as `path == x` is no keyword either.
        if (!rest.starts_with('=') || rest.starts_with("==")) continue;
        return core::trim(rest.substr(1));
    }
    return std::nullopt;
}

// Only a plain name before a single "=" counts. A literal such as "/a=b" starts with a quote, so
// its name is empty and it stays positional.
bool is_keyword_argument(string_view argument) {
    const string_view name = dotted_at(argument, 0);
    if (name.empty() || name.find('.') != npos) return false;
    const string_view rest = core::trim(argument.substr(name.size()));
    return rest.starts_with('=') && !rest.starts_with("==");
}

// Keeps the call's order, so an index into the result is the position among the arguments given
// without a name.
std::vector<string_view> positional(const std::vector<string_view>& arguments) {
    std::vector<string_view> out;
    for (string_view argument : arguments)
        if (!is_keyword_argument(argument)) out.push_back(argument);
    return out;
}

// The quoted words of a list, upper-cased.
std::vector<std::string> quoted_words(string_view list) {
    std::vector<std::string> words;
    for (std::size_t k = 0; k < list.size();) {
        if (list[k] != '"' && list[k] != '\'') {
            ++k;
            continue;
        }
        const std::size_t end = after_quote(list, k);
        // `end` is just past the closing quote, so "get" with its quotes at k = 0 gives end = 5
        // and a length of 3. A lone quote as the last byte makes end - k equal 1; the unsigned
        // subtraction then wraps to a huge number, which the comparison turns into length 0.
        const string_view word = list.substr(k + 1, end - k - 2 < list.size() ? end - k - 2 : 0);
        if (!word.empty()) words.push_back(upper(word));
        k = end;
    }
    return words;
}

// GET stands in both when `methods` is absent, as the frameworks do themselves, and when its value
// holds no quoted word, as with a variable. The result is therefore never empty.
std::vector<std::string> listed_methods(const std::vector<string_view>& arguments) {
    const auto list = keyword_argument(arguments, "methods");
    std::vector<std::string> methods = list ? quoted_words(*list) : std::vector<std::string>{};
    if (methods.empty()) methods.push_back("GET");
    return methods;
}

// A route's path: a string literal that is empty or starts with "/".
std::optional<std::string> route_path(string_view argument) {
    const auto literal = string_literal_at(argument);
    // An empty path is let through because a router with a prefix may declare a route at the
    // prefix itself, as in `@router.get("")`.
    if (!literal || (!literal->empty() && !literal->starts_with('/'))) return std::nullopt;
    return std::string(*literal);
}

// A value that is not a literal, such as `url_prefix=PREFIX`, gives nothing, just as a missing
// argument does.
std::optional<std::string> literal_argument(const std::vector<string_view>& arguments, string_view key) {
    const auto value = keyword_argument(arguments, key);
    if (!value) return std::nullopt;
    const auto literal = string_literal_at(*value);
    if (!literal) return std::nullopt;
    return std::string(*literal);
}

// Records each imported name under the name it has in this file; a later import of the same local
// name replaces the earlier one.
void python_import(string_view statement, FileFacts& facts) {
    const auto names_of = [](string_view list) {
        std::vector<std::pair<string_view, string_view>> names;  // (name, local)
        while (!list.empty() && (list.front() == '(' || list.front() == ' ')) list.remove_prefix(1);
        while (!list.empty() && (list.back() == ')' || list.back() == ' ')) list.remove_suffix(1);
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = list.find(',', from);
            const string_view piece = core::trim(list.substr(from, comma == npos ? npos : comma - from));
            const string_view name = dotted_at(piece, 0);
            if (!name.empty()) {
                // The name before " as " is the original and the one after it the local name;
                // without " as " both are the same. A "*" or the gap after a trailing comma has no
                // name and was already skipped.
                const std::size_t as = piece.find(" as ");
                names.emplace_back(name, as == npos ? name : dotted_at(core::trim(piece.substr(as + 4)), 0));
            }
            if (comma == npos) break;
            from = comma + 1;
        }
        return names;
    };
    if (statement.starts_with("from ")) {
        const std::size_t at = statement.find(" import ");
        if (at == npos) return;
        // "from .api import users as u" gives the module ".api" and binds "u" to its "users". The
        // leading dots stay, since they tell a relative import.
        const std::string module(core::trim(statement.substr(5, at - 5)));
        for (const auto& [name, local] : names_of(statement.substr(at + 8)))
            facts.bindings[std::string(local)] = {module, std::string(name)};
    } else if (statement.starts_with("import ")) {
        for (const auto& [name, local] : names_of(statement.substr(7))) {
            // `import a.b` names `a`; `import a.b as c` names the module a.b.
            const string_view bound = local == name ? name.substr(0, name.find('.')) : local;
            // The empty second part marks that the module itself is bound, not a name inside it.
            facts.bindings[std::string(bound)] = {std::string(local == name ? bound : name), ""};
        }
    }
}

// Gives one route for each method: `@app.route("/a", methods=["GET", "POST"])` adds two with the
// same receiver, path and line. A decorator without a call or without a receiver, such as
// `@cached`, adds nothing.
void python_decorator(string_view statement, std::uint64_t line, FileFacts& facts) {
    const string_view callee = dotted_at(statement, 1);
    const std::size_t open = 1 + callee.size();
    if (open >= statement.size() || statement[open] != '(') return;
    const string_view receiver = before_last_part(callee), name = last_part(callee);
    if (receiver.empty()) return;
    const std::vector<string_view> arguments = arguments_at(statement, open);
    const std::vector<string_view> given = positional(arguments);
    // A positional argument wins; the `path` keyword is asked only when there is none. Without a
    // literal path the decorator is dropped.
    std::optional<std::string> path;
    if (!given.empty())
        path = route_path(given.front());
    else if (const auto value = keyword_argument(arguments, "path"))
        path = route_path(*value);
    if (!path) return;
    // Stays empty for any other decorator name, so the loop below then adds no route, even if its
    // first argument looks like a path.
    std::vector<std::string> methods;
    if (name == "route" || name == "api_route")
        methods = listed_methods(arguments);
    else if (is_method_name(name))
        methods.push_back(upper(name));
    for (std::string& method : methods) facts.routes.push_back({std::string(receiver), std::move(method), *path, "", line});
}

// Reads only a statement that begins with the call itself; in `x = app.include_router(r)` the name
// "x" is not followed by a bracket, so it is passed over.
void python_call(string_view statement, std::uint64_t line, FileFacts& facts) {
    const string_view callee = dotted_at(statement, 0);
    const std::size_t open = callee.size();
    if (open >= statement.size() || statement[open] != '(') return;
    const string_view receiver = before_last_part(callee), name = last_part(callee);
    if (receiver.empty()) return;
    const std::vector<string_view> arguments = arguments_at(statement, open);
    const std::vector<string_view> given = positional(arguments);
    if (name == "register_blueprint" || name == "include_router") {
        if (given.empty()) return;
        const string_view child = dotted_at(given.front(), 0);
        // The child must be a dotted name and nothing more: `users.router` passes, while
        // `make_router()` leaves text over and is skipped, having no name to mount.
        if (child.size() != given.front().size()) return;
        const bool flask = name == "register_blueprint";
        const auto prefix = literal_argument(arguments, flask ? "url_prefix" : "prefix");
        // The flag beside the prefix keeps "no literal prefix given" apart from an empty one,
        // which the text alone cannot tell.
        facts.mounts.push_back({std::string(receiver), std::string(child), without_final_slash(prefix.value_or("")),
                                prefix.has_value(), flask ? Style::Flask : Style::Adds});
    } else if (name == "add_url_rule" || name == "add_api_route") {
        if (given.empty()) return;
        const auto path = route_path(given.front());
        if (!path) return;
        // Methods listed in the call take precedence over those the view class defines.
        const bool listed = keyword_argument(arguments, "methods").has_value();
        std::string view_class;
        if (name == "add_url_rule") {
            std::optional<string_view> view = keyword_argument(arguments, "view_func");
            // The view is the third positional parameter of add_url_rule, after the rule and the
            // endpoint.
            if (!view && given.size() >= 3) view = given[2];
            if (view)
                if (const std::size_t as_view = view->find(".as_view("); as_view != npos)
                    view_class = std::string(last_part(view->substr(0, as_view)));
        }
        if (!listed && !view_class.empty()) {
            // The method is left empty and the class named instead, because the class may be
            // defined further down or in another source; class_methods is keyed by class name for
            // the same purpose.
            facts.routes.push_back({std::string(receiver), "", *path, view_class, line});
            return;
        }
        for (std::string& method : listed_methods(arguments))
            facts.routes.push_back({std::string(receiver), std::move(method), *path, "", line});
    }
}

// Needs the shape `name = Maker(...)`. A target with a dot, such as `self.app`, is not recorded,
// and the maker's name must be followed at once by its bracket.
void python_made(string_view statement, FileFacts& facts) {
    const string_view name = dotted_at(statement, 0);
    if (name.empty() || name.find('.') != npos) return;
    string_view rest = core::trim(statement.substr(name.size()));
    if (!rest.starts_with('=') || rest.starts_with("==")) return;
    rest = core::trim(rest.substr(1));
    const string_view maker = dotted_at(rest, 0);
    if (maker.size() >= rest.size() || rest[maker.size()] != '(') return;
    const string_view kind = last_part(maker);
    const bool flask = kind == "Flask" || kind == "Quart" || kind == "Blueprint";
    const bool fastapi = kind == "FastAPI" || kind == "APIRouter";
    if (!flask && !fastapi) return;
    const std::vector<string_view> arguments = arguments_at(rest, maker.size());
    // Blueprint calls its prefix `url_prefix`, APIRouter calls it `prefix`. When no literal is
    // given the prefix is recorded as empty.
    const auto prefix = literal_argument(arguments, kind == "Blueprint" ? "url_prefix" : "prefix");
    facts.made.push_back({std::string(name), without_final_slash(prefix.value_or("")), flask ? Style::Flask : Style::Adds});
}

}  // namespace

// `read` owns the text that all the views below point into, so it has to live until the loop ends.
FileFacts python_route_facts(string_view text) {
    FileFacts facts;
    const PythonStatements read = python_statements(text);
    std::optional<std::pair<std::string, std::uint32_t>> in_class;  // its name and indent
    for (const PythonStatement& statement : read.statements) {
        // A blank of another script (a no-break space) may open a line too.
        string_view words = read.text(statement);
        // front() needs a non-empty text, which holds because the reader never stores an empty
        // statement. The trim can leave nothing, hence the check after it.
        if (static_cast<unsigned char>(words.front()) >= 0x80) words = core::trim_white_space_start(words);
        if (words.empty()) continue;
        // A statement no deeper than the class header ends the class: after a header at indent 0,
        // a `def` at 4 belongs to it and one at 0 does not. This must come before the class test,
        // so that a following class starts afresh.
        if (in_class && statement.indent <= in_class->second) in_class.reset();
        if (words.starts_with("class ")) {
            const string_view name = dotted_at(words, 6);
            if (!name.empty()) in_class.emplace(std::string(name), statement.indent);
            continue;
        }
        if (in_class) {
            string_view def = words;
            if (def.starts_with("async ")) def.remove_prefix(6);
            if (def.starts_with("def ")) {
                const string_view name = dotted_at(def, 4);
                // Only functions named like an HTTP method are kept, since a class-based view
                // answers each method with the function of that name.
                if (is_method_name(name)) facts.class_methods[in_class->first].push_back(upper(name));
            }
        }
        if (words.starts_with('@'))
            python_decorator(words, statement.line, facts);
        else if (words.starts_with("from ") || words.starts_with("import "))
            python_import(words, facts);
        else {
            // Both readers see every remaining statement; their shapes exclude each other, one
            // needing "=" after the first name and the other a bracket.
            python_made(words, facts);
            python_call(words, statement.line, facts);
        }
    }
    return facts;
}

// False means the source can hold no route and no mount, since each of those needs an "@" or one
// of the four call names. Imports, made objects and classes alone do not count.
bool python_worth_reading(string_view text) {
    if (text.find('@') != npos) return true;
    // add_url_rule, add_api_route, register_blueprint, include_router: each
    // found by its "_", rarer than its first letter.
    for (std::size_t at = text.find('_'); at != npos; at = text.find('_', at + 1)) {
        // Nine bytes are enough for the longest endings compared, "api_route" and "blueprint".
        const string_view rest = text.substr(at + 1, 9);
        if (rest.starts_with("url_rule") || rest.starts_with("api_route") || rest.starts_with("blueprint") ||
            rest.starts_with("router"))
            return true;
    }
    return false;
}

}  // namespace scan
