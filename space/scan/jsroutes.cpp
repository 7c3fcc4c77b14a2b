/*
 * Turns the text of a JavaScript or TypeScript source into a FileFacts record in two passes. The
 * lexer hands its tokens to RouteStatements, which keeps only the statements that can matter, and
 * ScriptReader then walks the kept tokens by index and fills in the facts. The two must agree: a
 * form ScriptReader recognises yields nothing unless RouteStatements has kept its tokens. Nothing
 * is evaluated, so receivers and mounted routers are recorded by the name written in the source.
 */
#include "space/scan/routefacts.h"

#include <array>

#include "space/scan/jslexer.h"
#include "space/scan/jssource.h"

// The facts of a JavaScript or TypeScript source: Express, Hono, Elysia,
// Fastify, Polka and Koa apps and routers made (`const app = express()`,
// `new Hono().basePath("/api")`), names imported and exported, routers
// mounted (`use`, Hono's `route`), and routes declared by method calls,
// chained (`route(p).get().post()`, `get(p).post(q)`) or with an array of
// paths.

namespace scan {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// What a framework's maker is called (`express()`, `express.Router()`,
// `new Hono()`, …).
bool is_script_maker(string_view name) {
    for (const string_view maker : {"express", "Router", "Hono", "Elysia", "Fastify", "fastify", "polka", "KoaRouter"})
        if (name == maker) return true;
    return false;
}

// The position of the mark that closes the bracket at `open`.
std::size_t closing(const std::vector<ScriptToken>& tokens, std::size_t open) {
    // Counts only the kind of bracket found at `open`: from the first mark of `( a ( b ) )` the
    // depth runs 1, 2, 1, 0 and the last mark is returned. `open` must be the index of an opening
    // mark. An unclosed bracket gives tokens.size(), which still works as a loop end and in later
    // look-aheads, since those check the length.
    const char opens = tokens[open].text[0];
    const char closes = opens == '(' ? ')' : opens == '[' ? ']' : '}';
    int depth = 0;
    for (std::size_t k = open; k < tokens.size(); ++k) {
        if (tokens[k].is_mark(opens)) ++depth;
        if (tokens[k].is_mark(closes) && --depth == 0) return k;
    }
    return tokens.size();
}

// The leading slash tells a route from another call of the same name: `app.get("/users", h)`
// passes, `cache.get("users")` does not.
bool script_path(const ScriptToken& token) {
    return token.is_literal() && (token.text.starts_with('/') || token.text == "*");
}

class ScriptReader {
public:
    ScriptReader(const std::vector<ScriptToken>& tokens, FileFacts& facts) : t_(tokens), facts_(facts) {}

    void read() {
        for (std::size_t k = 0; k < t_.size(); ++k) {
            // Skipping words after "." keeps the chain `app.get("/a", f).post("/b", g)` from being
            // entered again at `post`, which call_at has already reached from `app`. It also
            // leaves out `this.app = express()`.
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

    // Collects the names first, because the module's text comes last. `import app, { a as b } from
    // "./m"` binds `app` to "default" of "./m" and `b` to its `a`. `import "x"`, `import("x")` and
    // `import * as n from "x"` have no `from` where j stops, so they bind nothing.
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
        // Follows a dotted name to its last part: `express.Router(` leaves `Router` in maker and j
        // on that word, one before the "(".
        while (at(j, ScriptTokenKind::Word)) {
            maker = t_[j].text;
            if (!mark(j + 1, '.')) break;
            j += 2;
        }
        ++j;
        if (!is_script_maker(maker) || !mark(j, '(')) return;
        const std::size_t end = closing(t_, j);
        std::string prefix;
        // Searches the maker's arguments at any depth, and the last match wins: `new Elysia({
        // prefix: "/api" })` gives "/api". The bound keeps all three tokens inside the
        // parentheses.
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
        // facts_.made is not consulted here, so `x.get("/a", h)` is recorded even when this source
        // does not make `x`, which may be imported or a parameter.
        const std::string receiver(t_[k].text);
        const string_view name = t_[name_at].text;
        const std::size_t open = name_at + 1;
        // The token after the first argument tells the two uses of `route` apart: "," in
        // `app.route("/api", users)` makes it a mount, ")" in `app.route("/x").get(h)` starts a
        // chain on one path.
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
            // n is on the method's name, so n + 1 is its "(" and n + 2 its first argument. Each
            // link carries its own path and line, and the chain ends at the first name that is no
            // verb.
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
            // A mounted router is a bare name that fills a whole argument. In `app.use("/api",
            // auth, users)` both names are recorded with "/api", while `cors` in `app.use(cors())`
            // is followed by "(" and is not.
            const bool alone =
                at(n, ScriptTokenKind::Word) && (n == open + 1 || mark(n - 1, ',')) && (mark(n + 1, ',') || n + 1 == end);
            if (alone) {
                facts_.mounts.push_back({receiver, std::string(t_[n].text), prefix, has_prefix, Style::Adds});
            } else if (word(n, "require") && mark(n + 1, '(') && n + 2 < end && t_[n + 2].is_literal() && mark(n + 3, ')')) {
                // A module required in place stands for its default export.
                const std::string local = "require:" + std::string(t_[n + 2].text);
                // Binds an invented name that no identifier can equal, because of its ":", so this
                // mount can be looked up like one of an imported router: "require:./users" leads
                // to "./users" and "default".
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
        // The ring still ends with the token before this one, since it is updated last. Closing
        // comes first, so that the token that ends one statement can open the next.
        if (open_) {
            const ScriptToken& last = back(0);
            // A line break ends a statement only outside brackets and where neither side shows
            // that it goes on: a `.post(` on its own line continues the chain. Statements with a
            // countdown ignore line ends.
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
        // The letters are those of `import`, `default` and `module`, the words looked for after
        // any kind of token; the other branches need a mark before the word. A new keyword of the
        // first sort must add its letter here.
        if (last.kind != ScriptTokenKind::Mark && first != 'i' && first != 'd' && first != 'm') return;
        if (word == "import" && !after_dot(back(0))) {
            open_ = true;
        } else if (word == "default" && back(0).is_word("export")) {
            // export default NAME, and the token after it
            open_with({back(0)}, 2);
        } else if (word == "module" && !after_dot(back(0))) {
            // module . exports = NAME, and the token after it
            open_ = true;
            // Six tokens: `module`, ".", `exports`, "=", the name and the one after it, which
            // read() needs in order to refuse `express()` or `app.x`.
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
        // With 2, `default` brings the counter from 3 to 2, the name to 1 and the following token
        // to 0, which closes.
        countdown_ = countdown > 0 ? countdown + 1 : 0;  // the token that opens it counts too
        for (const ScriptToken& token : before) tokens.push_back(token);
    }

    void keep(const ScriptToken& token) {
        tokens.push_back(token);
        if (token.kind == ScriptTokenKind::Mark) {
            const char c = token.text[0];
            if (c == '(' || c == '[' || c == '{') ++depth_;
            // A statement may start inside a block whose "}" arrives while depth_ is 0. Going to
            // -1 would leave the end test, which wants 0, failing after the real end.
            if ((c == ')' || c == ']' || c == '}') && depth_ > 0) --depth_;
        }
        if (countdown_ > 0 && --countdown_ == 0) close();
    }

    void close() {
        // The added ";" keeps ScriptReader's look-ahead from reading across two kept statements
        // that were apart in the source.
        tokens.push_back({";", tokens.empty() ? 0 : tokens.back().line, ScriptTokenKind::Mark});
        open_ = false;
        depth_ = 0;
        countdown_ = 0;
    }

    // start_at looks back three tokens at most. Until three have been seen, the empty ones match
    // none of the marks or words tested.
    std::array<ScriptToken, 3> ring_{};  // the last three tokens seen
    std::size_t newest_ = 0;
    bool open_ = false;
    int depth_ = 0;
    int countdown_ = 0;  // tokens still to keep before it closes; 0: it closes where its statement ends
};

// Whether a script calls a route's or a mount's method on something: "."
// and one of their names.
bool calls_route_method(string_view text) {
    for (std::size_t at = text.find('.'); at != npos; at = text.find('.', at + 1)) {
        if (at + 1 >= text.size()) break;
        // Seven characters hold the longest name, "options". Only the start is compared, so
        // `.getElementById` is a hit too: true means that a route call is possible, not certain.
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

}  // namespace

FileFacts script_route_facts(string_view text) {
    FileFacts facts;
    RouteStatements statements;
    // The tokens view into `text`, so it must stay unchanged until both passes are done. The
    // second pass needs the finished vector, as it looks ahead by index.
    jslex::Lexer<RouteStatements>(text, statements).read();
    ScriptReader(statements.tokens, facts).read();
    return facts;
}

bool script_worth_reading(string_view text) { return calls_route_method(text); }

}  // namespace scan
