#include "space/scan/approutes.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"
#include "space/scan/imports.h"
#include "space/scan/jslexer.h"
#include "space/scan/jssource.h"
#include "space/scan/pysource.h"

namespace scan {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// Hops through imports, or mounts above an object, followed at most.
constexpr int kMaxHops = 6;
// Prefixes one object's routes are given at most.
constexpr std::size_t kMaxPrefixes = 8;

constexpr std::array<string_view, 7> kMethods = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};

// How a mount's prefix meets the object's own: Flask's registration prefix
// replaces the blueprint's; the others add to it.
enum class Style : std::uint8_t { Flask, Adds };

enum class Language : std::uint8_t { None, Python, Script };

struct Made {
    std::string name;
    std::string prefix;  // its own, without a final "/"
    Style style = Style::Adds;
};

// A name the file imports: from a Python module ("..pkg.mod") or a script's
// specifier, `name` what it is there ("default" for a script's default
// export; empty when the name is the module itself).
struct Binding {
    std::string module;
    std::string name;
};

struct Mount {
    std::string parent, child;  // as written in the file
    std::string prefix;         // without a final "/"
    bool has_prefix = false;
    Style style = Style::Adds;
};

struct Pending {
    std::string receiver;
    std::string method;  // empty: those of `view_class`, else GET
    std::string path;
    std::string view_class;
    std::uint64_t line = 0;
};

struct FileFacts {
    std::vector<Made> made;
    std::unordered_map<std::string, Binding> bindings;
    std::string default_export;
    std::vector<Mount> mounts;
    std::vector<Pending> routes;
    std::unordered_map<std::string, std::vector<std::string>> class_methods;
};

std::string upper(string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A method's name in lower case ("get", never "Get").
bool is_method_name(string_view name) {
    for (const string_view method : {"get", "post", "put", "patch", "delete", "head", "options"})
        if (name == method) return true;
    return false;
}

std::string without_final_slash(string_view prefix) {
    while (prefix.ends_with('/')) prefix.remove_suffix(1);
    return std::string(prefix);
}

Language language_of_path(string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == npos) return Language::None;
    const string_view extension = path.substr(dot + 1);
    if (extension == "py") return Language::Python;
    for (const string_view script : {"ts", "js", "tsx", "jsx", "mjs", "cjs", "mts"})
        if (extension == script) return Language::Script;
    return Language::None;
}

// ---- Python statements ----

bool ident_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The dotted name ("a", "a.b.c") that starts at `at`.
string_view dotted_at(string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && (ident_byte(text[end]) || (text[end] == '.' && end > at))) ++end;
    while (end > at && text[end - 1] == '.') --end;
    return text.substr(at, end - at);
}

string_view last_part(string_view dotted) {
    const std::size_t dot = dotted.rfind('.');
    return dot == npos ? dotted : dotted.substr(dot + 1);
}

string_view before_last_part(string_view dotted) {
    const std::size_t dot = dotted.rfind('.');
    return dot == npos ? string_view() : dotted.substr(0, dot);
}

// The position after the quoted text that opens at `at`.
std::size_t after_quote(string_view text, std::size_t at) {
    const char quote = text[at];
    std::size_t k = at + 1;
    while (k < text.size() && text[k] != quote) k += text[k] == '\\' ? 2 : 1;
    return std::min(k + 1, text.size());
}

// The arguments between the bracket at `open` and its partner, split at
// commas outside brackets and strings, each trimmed.
std::vector<string_view> arguments_at(string_view text, std::size_t open) {
    std::vector<string_view> out;
    int depth = 0;
    std::size_t from = open + 1;
    for (std::size_t k = open; k < text.size();) {
        const char c = text[k];
        if (c == '"' || c == '\'') {
            k = after_quote(text, k);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                const string_view last = core::trim(text.substr(from, k - from));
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
    return out;
}

// The value of `key=value` among the arguments.
std::optional<string_view> keyword_argument(const std::vector<string_view>& arguments, string_view key) {
    for (string_view argument : arguments) {
        if (!argument.starts_with(key)) continue;
        string_view rest = core::trim(argument.substr(key.size()));
        if (!rest.starts_with('=') || rest.starts_with("==")) continue;
        return core::trim(rest.substr(1));
    }
    return std::nullopt;
}

bool is_keyword_argument(string_view argument) {
    const string_view name = dotted_at(argument, 0);
    if (name.empty() || name.find('.') != npos) return false;
    const string_view rest = core::trim(argument.substr(name.size()));
    return rest.starts_with('=') && !rest.starts_with("==");
}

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
        const string_view word = list.substr(k + 1, end - k - 2 < list.size() ? end - k - 2 : 0);
        if (!word.empty()) words.push_back(upper(word));
        k = end;
    }
    return words;
}

std::vector<std::string> listed_methods(const std::vector<string_view>& arguments) {
    const auto list = keyword_argument(arguments, "methods");
    std::vector<std::string> methods = list ? quoted_words(*list) : std::vector<std::string>{};
    if (methods.empty()) methods.push_back("GET");
    return methods;
}

// A route's path: a string literal that is empty or starts with "/".
std::optional<std::string> route_path(string_view argument) {
    const auto literal = string_literal_at(argument);
    if (!literal || (!literal->empty() && !literal->starts_with('/'))) return std::nullopt;
    return std::string(*literal);
}

std::optional<std::string> literal_argument(const std::vector<string_view>& arguments, string_view key) {
    const auto value = keyword_argument(arguments, key);
    if (!value) return std::nullopt;
    const auto literal = string_literal_at(*value);
    if (!literal) return std::nullopt;
    return std::string(*literal);
}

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
        const std::string module(core::trim(statement.substr(5, at - 5)));
        for (const auto& [name, local] : names_of(statement.substr(at + 8)))
            facts.bindings[std::string(local)] = {module, std::string(name)};
    } else if (statement.starts_with("import ")) {
        for (const auto& [name, local] : names_of(statement.substr(7))) {
            // `import a.b` names `a`; `import a.b as c` names the module a.b.
            const string_view bound = local == name ? name.substr(0, name.find('.')) : local;
            facts.bindings[std::string(bound)] = {std::string(local == name ? bound : name), ""};
        }
    }
}

void python_decorator(string_view statement, std::uint64_t line, FileFacts& facts) {
    const string_view callee = dotted_at(statement, 1);
    const std::size_t open = 1 + callee.size();
    if (open >= statement.size() || statement[open] != '(') return;
    const string_view receiver = before_last_part(callee), name = last_part(callee);
    if (receiver.empty()) return;
    const std::vector<string_view> arguments = arguments_at(statement, open);
    const std::vector<string_view> given = positional(arguments);
    std::optional<std::string> path;
    if (!given.empty())
        path = route_path(given.front());
    else if (const auto value = keyword_argument(arguments, "path"))
        path = route_path(*value);
    if (!path) return;
    std::vector<std::string> methods;
    if (name == "route" || name == "api_route")
        methods = listed_methods(arguments);
    else if (is_method_name(name))
        methods.push_back(upper(name));
    for (std::string& method : methods) facts.routes.push_back({std::string(receiver), std::move(method), *path, "", line});
}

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
        if (child.size() != given.front().size()) return;
        const bool flask = name == "register_blueprint";
        const auto prefix = literal_argument(arguments, flask ? "url_prefix" : "prefix");
        facts.mounts.push_back({std::string(receiver), std::string(child), without_final_slash(prefix.value_or("")),
                                prefix.has_value(), flask ? Style::Flask : Style::Adds});
    } else if (name == "add_url_rule" || name == "add_api_route") {
        if (given.empty()) return;
        const auto path = route_path(given.front());
        if (!path) return;
        const bool listed = keyword_argument(arguments, "methods").has_value();
        std::string view_class;
        if (name == "add_url_rule") {
            std::optional<string_view> view = keyword_argument(arguments, "view_func");
            if (!view && given.size() >= 3) view = given[2];
            if (view)
                if (const std::size_t as_view = view->find(".as_view("); as_view != npos)
                    view_class = std::string(last_part(view->substr(0, as_view)));
        }
        if (!listed && !view_class.empty()) {
            facts.routes.push_back({std::string(receiver), "", *path, view_class, line});
            return;
        }
        for (std::string& method : listed_methods(arguments))
            facts.routes.push_back({std::string(receiver), std::move(method), *path, "", line});
    }
}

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
    const auto prefix = literal_argument(arguments, kind == "Blueprint" ? "url_prefix" : "prefix");
    facts.made.push_back({std::string(name), without_final_slash(prefix.value_or("")), flask ? Style::Flask : Style::Adds});
}

FileFacts python_facts(string_view text) {
    FileFacts facts;
    const PythonStatements read = python_statements(text);
    std::optional<std::pair<std::string, std::uint32_t>> in_class;  // its name and indent
    for (const PythonStatement& statement : read.statements) {
        // A blank of another script (a no-break space) may open a line too.
        string_view words = read.text(statement);
        if (static_cast<unsigned char>(words.front()) >= 0x80) words = core::trim_white_space_start(words);
        if (words.empty()) continue;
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
                if (is_method_name(name)) facts.class_methods[in_class->first].push_back(upper(name));
            }
        }
        if (words.starts_with('@'))
            python_decorator(words, statement.line, facts);
        else if (words.starts_with("from ") || words.starts_with("import "))
            python_import(words, facts);
        else {
            python_made(words, facts);
            python_call(words, statement.line, facts);
        }
    }
    return facts;
}

// ---- Scripts ----

// What a framework's maker is called (`express()`, `express.Router()`,
// `new Hono()`, …).
bool is_script_maker(string_view name) {
    for (const string_view maker : {"express", "Router", "Hono", "Elysia", "Fastify", "fastify", "polka", "KoaRouter"})
        if (name == maker) return true;
    return false;
}

// The position of the mark that closes the bracket at `open`.
std::size_t closing(const std::vector<ScriptToken>& tokens, std::size_t open) {
    const char opens = tokens[open].text[0];
    const char closes = opens == '(' ? ')' : opens == '[' ? ']' : '}';
    int depth = 0;
    for (std::size_t k = open; k < tokens.size(); ++k) {
        if (tokens[k].is_mark(opens)) ++depth;
        if (tokens[k].is_mark(closes) && --depth == 0) return k;
    }
    return tokens.size();
}

bool script_path(const ScriptToken& token) {
    return token.is_literal() && (token.text.starts_with('/') || token.text == "*");
}

class ScriptReader {
public:
    ScriptReader(const std::vector<ScriptToken>& tokens, FileFacts& facts) : t_(tokens), facts_(facts) {}

    void read() {
        for (std::size_t k = 0; k < t_.size(); ++k) {
            if (t_[k].kind != ScriptTokenKind::Word || (k > 0 && t_[k - 1].is_mark('.'))) continue;
            if (t_[k].is_word("import")) {
                import_at(k);
            } else if (t_[k].is_word("export") && word(k + 1, "default") && at(k + 2, ScriptTokenKind::Word) &&
                       !mark(k + 3, '(') && !mark(k + 3, '.')) {
                facts_.default_export = std::string(t_[k + 2].text);
            } else if (t_[k].is_word("module") && mark(k + 1, '.') && word(k + 2, "exports") && mark(k + 3, '=') &&
                       at(k + 4, ScriptTokenKind::Word) && !mark(k + 5, '.') && !mark(k + 5, '(')) {
                facts_.default_export = std::string(t_[k + 4].text);
            } else if (mark(k + 1, '=') && !mark(k + 2, '=')) {
                assignment_at(k);
            } else if (mark(k + 1, '.') && at(k + 2, ScriptTokenKind::Word) && mark(k + 3, '(')) {
                call_at(k, k + 2);
            }
        }
    }

private:
    bool at(std::size_t k, ScriptTokenKind kind) const { return k < t_.size() && t_[k].kind == kind; }
    bool mark(std::size_t k, char c) const { return k < t_.size() && t_[k].is_mark(c); }
    bool word(std::size_t k, string_view w) const { return k < t_.size() && t_[k].is_word(w); }

    void import_at(std::size_t k) {
        std::size_t j = k + 1;
        if (word(j, "type")) ++j;
        std::vector<std::pair<string_view, string_view>> names;  // (name there, local)
        if (at(j, ScriptTokenKind::Word) && !word(j, "from")) {
            names.emplace_back("default", t_[j].text);
            ++j;
            if (mark(j, ',')) ++j;
        }
        if (mark(j, '{')) {
            const std::size_t end = closing(t_, j);
            for (std::size_t n = j + 1; n < end; ++n) {
                if (!at(n, ScriptTokenKind::Word)) continue;
                if (word(n + 1, "as") && at(n + 2, ScriptTokenKind::Word)) {
                    names.emplace_back(t_[n].text, t_[n + 2].text);
                    n += 2;
                } else {
                    names.emplace_back(t_[n].text, t_[n].text);
                }
            }
            j = end + 1;
        }
        if (!word(j, "from") || j + 1 >= t_.size() || !t_[j + 1].is_literal()) return;
        for (const auto& [name, local] : names) facts_.bindings[std::string(local)] = {std::string(t_[j + 1].text), std::string(name)};
    }

    void assignment_at(std::size_t k) {
        const std::string name(t_[k].text);
        std::size_t j = k + 2;
        if (word(j, "require") && mark(j + 1, '(') && j + 2 < t_.size() && t_[j + 2].is_literal() && mark(j + 3, ')')) {
            // `require("express")()` makes an app where it stands.
            if (mark(j + 4, '(') && is_script_maker(t_[j + 2].text)) {
                facts_.made.push_back({name, "", Style::Adds});
                return;
            }
            facts_.bindings[name] = {std::string(t_[j + 2].text), "default"};
            return;
        }
        if (word(j, "new")) ++j;
        string_view maker;
        while (at(j, ScriptTokenKind::Word)) {
            maker = t_[j].text;
            if (!mark(j + 1, '.')) break;
            j += 2;
        }
        ++j;
        if (!is_script_maker(maker) || !mark(j, '(')) return;
        const std::size_t end = closing(t_, j);
        std::string prefix;
        for (std::size_t n = j + 1; n + 2 < end; ++n)
            if (t_[n].is_word("prefix") && t_[n + 1].is_mark(':') && t_[n + 2].is_literal()) prefix = t_[n + 2].text;
        if (mark(end + 1, '.') && word(end + 2, "basePath") && mark(end + 3, '(') && end + 4 < t_.size() &&
            t_[end + 4].is_literal())
            prefix = t_[end + 4].text;
        facts_.made.push_back({name, without_final_slash(prefix), Style::Adds});
    }

    void add_route(const std::string& receiver, string_view method, std::size_t argument, std::uint64_t line) {
        const std::string verb = method == "all" ? "ANY" : upper(method);
        if (argument < t_.size() && script_path(t_[argument])) {
            facts_.routes.push_back({receiver, verb, std::string(t_[argument].text), "", line});
        } else if (mark(argument, '[')) {
            const std::size_t end = closing(t_, argument);
            for (std::size_t n = argument + 1; n < end; ++n)
                if (script_path(t_[n])) facts_.routes.push_back({receiver, verb, std::string(t_[n].text), "", line});
        }
    }

    static bool is_route_verb(string_view name) { return name == "all" || is_method_name(name); }

    // `receiver.name(` at k and name_at.
    void call_at(std::size_t k, std::size_t name_at) {
        const std::string receiver(t_[k].text);
        const string_view name = t_[name_at].text;
        const std::size_t open = name_at + 1;
        if (name == "use" || (name == "route" && mark(open + 2, ','))) {
            mount_at(receiver, open);
            return;
        }
        if (name == "route") {
            if (open + 1 >= t_.size() || !script_path(t_[open + 1]) || !mark(open + 2, ')')) return;
            const std::string path(t_[open + 1].text);
            // receiver.route(path).get(…).post(…)
            for (std::size_t j = open + 2; mark(j + 1, '.') && at(j + 2, ScriptTokenKind::Word) && mark(j + 3, '(');) {
                if (!is_route_verb(t_[j + 2].text)) break;
                const string_view verb = t_[j + 2].text;
                facts_.routes.push_back({receiver, verb == "all" ? "ANY" : upper(verb), path, "", t_[j + 2].line});
                j = closing(t_, j + 3);
            }
            return;
        }
        // receiver.get(path, …).post(path, …)
        for (std::size_t n = name_at; is_route_verb(t_[n].text);) {
            add_route(receiver, t_[n].text, n + 2, t_[n].line);
            const std::size_t end = closing(t_, n + 1);
            if (!(mark(end + 1, '.') && at(end + 2, ScriptTokenKind::Word) && mark(end + 3, '('))) break;
            n = end + 2;
        }
    }

    void mount_at(const std::string& receiver, std::size_t open) {
        const std::size_t end = closing(t_, open);
        std::size_t n = open + 1;
        std::string prefix;
        bool has_prefix = false;
        if (n < end && t_[n].is_literal()) {
            prefix = without_final_slash(t_[n].text);
            has_prefix = true;
            ++n;
        }
        for (; n < end; ++n) {
            const bool alone =
                at(n, ScriptTokenKind::Word) && (n == open + 1 || mark(n - 1, ',')) && (mark(n + 1, ',') || n + 1 == end);
            if (alone) {
                facts_.mounts.push_back({receiver, std::string(t_[n].text), prefix, has_prefix, Style::Adds});
            } else if (word(n, "require") && mark(n + 1, '(') && n + 2 < end && t_[n + 2].is_literal() && mark(n + 3, ')')) {
                // A module required in place stands for its default export.
                const std::string local = "require:" + std::string(t_[n + 2].text);
                facts_.bindings[local] = {std::string(t_[n + 2].text), "default"};
                facts_.mounts.push_back({receiver, local, prefix, has_prefix, Style::Adds});
                n += 3;
            }
        }
    }

    const std::vector<ScriptToken>& t_;
    FileFacts& facts_;
};

// Keeps, of a script's tokens, the statements ScriptReader looks at: an
// import, a default export, an assignment of a framework's object or of a
// required module, and a call of a route's or a mount's method; each
// followed by a ";" mark. The rest of the text is lexed, not kept.
class RouteStatements {
public:
    std::vector<ScriptToken> tokens;

    void operator()(const ScriptToken& token) {
        if (open_) {
            const ScriptToken& last = back(0);
            if (countdown_ == 0 && depth_ == 0 &&
                (last.is_mark(';') || (token.line > last.line && !token.is_mark('.') && !last.is_mark('.') &&
                                       !last.is_mark(',') && !last.is_mark('='))))
                close();
        }
        // Only a word opens a statement.
        if (!open_ && token.kind == ScriptTokenKind::Word) start_at(token);
        if (open_) keep(token);
        newest_ = (newest_ + 1) % ring_.size();
        ring_[newest_] = token;
    }
    bool done(std::size_t) const { return false; }

private:
    static bool after_dot(const ScriptToken& before) { return before.is_mark('.'); }
    // The token `steps` before the newest one seen.
    const ScriptToken& back(std::size_t steps) const { return ring_[(newest_ + ring_.size() - steps) % ring_.size()]; }

    void start_at(const ScriptToken& token) {
        const string_view word = token.text;
        const ScriptToken& last = back(0);
        // Most words follow neither "=" nor "." and are no keyword it looks for.
        const char first = word[0];
        if (last.kind != ScriptTokenKind::Mark && first != 'i' && first != 'd' && first != 'm') return;
        if (word == "import" && !after_dot(back(0))) {
            open_ = true;
        } else if (word == "default" && back(0).is_word("export")) {
            // export default NAME, and the token after it
            open_with({back(0)}, 2);
        } else if (word == "module" && !after_dot(back(0))) {
            // module . exports = NAME, and the token after it
            open_ = true;
            countdown_ = 6;
        } else if (back(0).is_mark('=') && back(1).kind == ScriptTokenKind::Word && !after_dot(back(2)) &&
                   (word == "new" || word == "require" || is_script_maker(word))) {
            open_with({back(1), back(0)}, 0);
        } else if (back(0).is_mark('.') && back(1).kind == ScriptTokenKind::Word && !after_dot(back(2)) &&
                   (word == "use" || word == "route" || word == "all" || is_method_name(word))) {
            open_with({back(1), back(0)}, 0);
        }
    }

    void open_with(std::initializer_list<ScriptToken> before, int countdown) {
        open_ = true;
        countdown_ = countdown > 0 ? countdown + 1 : 0;  // the token that opens it counts too
        for (const ScriptToken& token : before) tokens.push_back(token);
    }

    void keep(const ScriptToken& token) {
        tokens.push_back(token);
        if (token.kind == ScriptTokenKind::Mark) {
            const char c = token.text[0];
            if (c == '(' || c == '[' || c == '{') ++depth_;
            if ((c == ')' || c == ']' || c == '}') && depth_ > 0) --depth_;
        }
        if (countdown_ > 0 && --countdown_ == 0) close();
    }

    void close() {
        tokens.push_back({";", tokens.empty() ? 0 : tokens.back().line, ScriptTokenKind::Mark});
        open_ = false;
        depth_ = 0;
        countdown_ = 0;
    }

    std::array<ScriptToken, 3> ring_{};  // the last three tokens seen
    std::size_t newest_ = 0;
    bool open_ = false;
    int depth_ = 0;
    int countdown_ = 0;  // tokens still to keep before it closes; 0: it closes where its statement ends
};

FileFacts script_facts(string_view text) {
    FileFacts facts;
    RouteStatements statements;
    jslex::Lexer<RouteStatements>(text, statements).read();
    ScriptReader(statements.tokens, facts).read();
    return facts;
}

// Whether a script calls a route's or a mount's method on something: "."
// and one of their names.
bool calls_route_method(string_view text) {
    for (std::size_t at = text.find('.'); at != npos; at = text.find('.', at + 1)) {
        if (at + 1 >= text.size()) break;
        const string_view rest = text.substr(at + 1, 7);
        bool hit = false;
        switch (rest[0]) {
            case 'g': hit = rest.starts_with("get"); break;
            case 'p': hit = rest.starts_with("post") || rest.starts_with("put") || rest.starts_with("patch"); break;
            case 'd': hit = rest.starts_with("delete"); break;
            case 'a': hit = rest.starts_with("all"); break;
            case 'h': hit = rest.starts_with("head"); break;
            case 'o': hit = rest.starts_with("options"); break;
            case 'r': hit = rest.starts_with("route"); break;
            case 'u': hit = rest.starts_with("use"); break;
            default: break;
        }
        if (hit) return true;
    }
    return false;
}

// Whether a source can declare or mount anything. The others are read only
// when an import or a mount leads to them (where an object is made).
bool worth_reading(Language language, string_view text) {
    if (language != Language::Python) return calls_route_method(text);
    for (const string_view word : {"@", "add_url_rule", "add_api_route", "register_blueprint", "include_router"})
        if (text.find(word) != npos) return true;
    return false;
}

}  // namespace

struct FrameworkRoutes::Project {
    std::span<const RouteSource> sources;
    PathIndex index;
    std::vector<Language> languages;
    mutable std::vector<std::optional<FileFacts>> facts;

    struct Node {
        std::uint32_t file = 0;
        const Made* made = nullptr;
    };
    struct Placed {
        Node parent;
        const Mount* mount = nullptr;
    };
    // Each object's mounts, by the object.
    std::unordered_map<const Made*, std::vector<Placed>> mounts;
    mutable std::unordered_map<const Made*, std::vector<std::string>> prefixes;

    const FileFacts& read(std::uint32_t file) const {
        if (!facts[file]) {
            const string_view text = sources[file].text;
            facts[file] = languages[file] == Language::Python ? python_facts(text)
                          : languages[file] == Language::Script ? script_facts(text)
                                                                : FileFacts{};
        }
        return *facts[file];
    }

    std::optional<std::uint32_t> python_module(std::uint32_t file, string_view module) const {
        return find_python_from(sources[file].path, module, index);
    }

    static std::string submodule(string_view module, string_view name) {
        std::string out(module);
        if (!out.empty() && !out.ends_with('.')) out += '.';
        out += name;
        return out;
    }

    std::optional<Node> resolve(std::uint32_t file, string_view dotted, int hops) const {
        if (hops > kMaxHops) return std::nullopt;
        const FileFacts& f = read(file);
        // A script's receivers are single names (and "require:…" stands for a module).
        const string_view first =
            languages[file] == Language::Script ? dotted : dotted.substr(0, dotted.find('.'));
        if (first.size() == dotted.size())
            for (const Made& made : f.made)
                if (made.name == dotted) return Node{file, &made};
        const auto bound = f.bindings.find(std::string(first));
        if (bound == f.bindings.end()) return std::nullopt;
        const Binding& binding = bound->second;
        if (languages[file] == Language::Script) {
            if (first.size() != dotted.size()) return std::nullopt;
            const auto target = find_js_import(sources[file].path, binding.module, index);
            if (!target || languages[*target] != Language::Script) return std::nullopt;
            const std::string name = binding.name == "default" ? read(*target).default_export : binding.name;
            if (name.empty()) return std::nullopt;
            return resolve(*target, name, hops + 1);
        }
        if (first.size() == dotted.size()) {
            if (binding.name.empty()) return std::nullopt;  // a module is no object
            // `from pkg import app`: the name in pkg, or pkg's module app.
            if (const auto target = python_module(file, binding.module))
                if (auto found = resolve(*target, binding.name, hops + 1)) return found;
            return std::nullopt;
        }
        // `users.router`, `pkg.mod.app`: a module, then the last name in it.
        const string_view rest = dotted.substr(first.size() + 1);
        const std::string base = binding.name.empty() ? binding.module : submodule(binding.module, binding.name);
        const std::string module = rest.find('.') == npos ? base : submodule(base, before_last_part(rest));
        const auto target = python_module(file, module);
        if (!target || languages[*target] != Language::Python) return std::nullopt;
        return resolve(*target, last_part(rest), hops + 1);
    }

    const std::vector<std::string>& prefixes_of(const Node& node, int hops) const {
        if (const auto known = prefixes.find(node.made); known != prefixes.end()) return known->second;
        std::vector<std::string> out;
        const auto placed = mounts.find(node.made);
        if (placed == mounts.end() || hops > kMaxHops) {
            out.push_back(node.made->prefix);
        } else {
            for (const Placed& at : placed->second) {
                const Mount& mount = *at.mount;
                // Reaching an object again, a cycle of mounts, adds nothing.
                if (at.parent.made == node.made) continue;
                const std::string own = mount.style == Style::Flask && mount.has_prefix ? mount.prefix
                                        : mount.style == Style::Flask                  ? node.made->prefix
                                                                                        : mount.prefix + node.made->prefix;
                for (const std::string& above : prefixes_of(at.parent, hops + 1)) {
                    if (out.size() >= kMaxPrefixes) break;
                    std::string joined = above + own;
                    if (std::find(out.begin(), out.end(), joined) == out.end()) out.push_back(std::move(joined));
                }
            }
            if (out.empty()) out.push_back(node.made->prefix);
        }
        return prefixes.emplace(node.made, std::move(out)).first->second;
    }

    // The methods a view class defines: in the file, in the module it is
    // imported from, else in any file read.
    const std::vector<std::string>* view_methods(std::uint32_t file, const std::string& name) const {
        const FileFacts& f = read(file);
        if (const auto own = f.class_methods.find(name); own != f.class_methods.end()) return &own->second;
        if (const auto bound = f.bindings.find(name); bound != f.bindings.end() && !bound->second.name.empty())
            if (const auto target = python_module(file, bound->second.module)) {
                const FileFacts& there = read(*target);
                if (const auto found = there.class_methods.find(bound->second.name); found != there.class_methods.end())
                    return &found->second;
            }
        for (std::uint32_t other = 0; other < facts.size(); ++other) {
            if (!facts[other]) continue;
            if (const auto found = facts[other]->class_methods.find(name); found != facts[other]->class_methods.end())
                return &found->second;
        }
        return nullptr;
    }
};

FrameworkRoutes::FrameworkRoutes(std::span<const RouteSource> sources) : project_(std::make_unique<Project>()) {
    Project& p = *project_;
    p.sources = sources;
    p.facts.resize(sources.size());
    p.languages.reserve(sources.size());
    p.index.reserve(sources.size());
    for (std::uint32_t i = 0; i < sources.size(); ++i) {
        p.languages.push_back(language_of_path(sources[i].path));
        p.index.emplace(std::string(sources[i].path), i);
    }
    for (std::uint32_t i = 0; i < sources.size(); ++i)
        if (p.languages[i] != Language::None && worth_reading(p.languages[i], sources[i].text)) p.read(i);
    for (std::uint32_t i = 0; i < sources.size(); ++i) {
        if (!p.facts[i]) continue;
        for (const Mount& mount : p.facts[i]->mounts) {
            const auto parent = p.resolve(i, mount.parent, 0);
            const auto child = p.resolve(i, mount.child, 0);
            if (parent && child) p.mounts[child->made].push_back({*parent, &mount});
        }
    }
}

FrameworkRoutes::~FrameworkRoutes() = default;

void FrameworkRoutes::routes_of(std::size_t at, std::vector<Route>& out) const {
    const Project& p = *project_;
    if (at >= p.facts.size() || !p.facts[at]) return;
    const auto file = static_cast<std::uint32_t>(at);
    for (const Pending& route : p.facts[at]->routes) {
        const auto node = p.resolve(file, route.receiver, 0);
        if (!node) continue;
        std::vector<std::string> methods;
        if (!route.method.empty())
            methods.push_back(route.method);
        else if (const auto* listed = p.view_methods(file, route.view_class))
            methods = *listed;
        if (methods.empty()) methods.push_back("GET");
        for (const std::string& prefix : p.prefixes_of(*node, 0)) {
            std::string path = prefix + route.path;
            if (path.empty()) path = "/";
            for (const std::string& method : methods)
                out.push_back(Route{method, path, std::string(p.sources[at].path), route.line});
        }
    }
}

}  // namespace scan
