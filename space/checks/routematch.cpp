#include "space/checks/routematch.h"

#include <bitset>
#include <limits>
#include <string>
#include <vector>

namespace checks {

// One item of a route's pattern with how often it repeats: a set of bytes
// (a letter stands for both its cases), a group of alternative sequences, a
// look-ahead, or a parameter's own group, which also takes a placeholder.
struct RoutePatternNode {
    enum class Kind : std::uint8_t { Set, Group, Ahead, NotAhead, Param };
    using Sequence = std::vector<RoutePatternNode>;
    Kind kind = Kind::Group;
    std::bitset<256> set;
    std::vector<Sequence> alternatives;
    unsigned min = 1, max = 1;
};

namespace {

using Node = RoutePatternNode;
using Sequence = Node::Sequence;
constexpr unsigned kUnbounded = std::numeric_limits<unsigned>::max();

bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void add_folded(std::bitset<256>& set, unsigned char c) {
    set.set(c);
    if (c >= 'a' && c <= 'z') set.set(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') set.set(c - 'A' + 'a');
}

Node one_byte(char c) {
    Node node;
    node.kind = Node::Kind::Set;
    add_folded(node.set, static_cast<unsigned char>(c));
    return node;
}

// The sets of \d, \w and \s (upper case: all but them); nothing for any
// other letter.
std::optional<std::bitset<256>> class_escape(char c) {
    std::bitset<256> set;
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == 'd')
        for (char d = '0'; d <= '9'; ++d) set.set(static_cast<unsigned char>(d));
    else if (lower == 'w')
        for (int b = 0; b < 256; ++b) set[b] = is_word(static_cast<char>(b));
    else if (lower == 's')
        for (char s : std::string_view(" \t\n\r\f\v")) set.set(static_cast<unsigned char>(s));
    else
        return std::nullopt;
    if (c != lower) set.flip();
    return set;
}

// The regular expressions Express builds from a route: groups, look-aheads,
// alternatives, classes, the escapes \d \w \s and quantifiers.
class RegexReader {
public:
    explicit RegexReader(std::string_view source) : source_(source) {}

    // A quantifier at the very front repeats `node`, the item before this
    // source ("/:id+"); false when one is there but does not read.
    bool quantify_front(Node& node) { return read_quantifier(node); }

    // The whole source as one sequence, or nothing when it does not read.
    std::optional<Sequence> whole() {
        Sequence sequence;
        if (!read_sequence(sequence) || at_ != source_.size()) return std::nullopt;
        return sequence;
    }

private:
    bool more() const { return at_ < source_.size(); }
    char peek() const { return source_[at_]; }

    bool read_sequence(Sequence& out) {
        while (more() && peek() != '|' && peek() != ')') {
            Node node;
            if (!read_atom(node) || !read_quantifier(node)) return false;
            out.push_back(std::move(node));
        }
        return true;
    }

    bool read_alternatives(std::vector<Sequence>& out) {
        for (;;) {
            Sequence sequence;
            if (!read_sequence(sequence)) return false;
            out.push_back(std::move(sequence));
            if (!more()) return false;  // the group never closed
            if (peek() == ')') {
                ++at_;
                return true;
            }
            ++at_;  // "|"
        }
    }

    bool read_atom(Node& node) {
        const char c = source_[at_++];
        switch (c) {
            case '(': {
                node.kind = Node::Kind::Group;
                if (more() && peek() == '?') {
                    const std::string_view rest = source_.substr(at_);
                    if (rest.starts_with("?:")) {
                        at_ += 2;
                    } else if (rest.starts_with("?!")) {
                        node.kind = Node::Kind::NotAhead;
                        at_ += 2;
                    } else if (rest.starts_with("?=")) {
                        node.kind = Node::Kind::Ahead;
                        at_ += 2;
                    } else if (rest.starts_with("?<") && rest.size() > 2 && rest[2] != '=' && rest[2] != '!') {
                        const std::size_t close = source_.find('>', at_);
                        if (close == std::string_view::npos) return false;
                        at_ = close + 1;
                    } else {
                        return false;
                    }
                }
                return read_alternatives(node.alternatives);
            }
            case '[': return read_class(node);
            case '.':
                node.kind = Node::Kind::Set;
                node.set.set();
                node.set.reset('\n');
                node.set.reset('\r');
                return true;
            case '\\': {
                if (!more()) return false;
                const char escaped = source_[at_++];
                node.kind = Node::Kind::Set;
                if (auto set = class_escape(escaped)) node.set = *set;
                else add_folded(node.set, static_cast<unsigned char>(escaped));
                return true;
            }
            case '*':
            case '+':
            case '?':
            case '^':
            case '$':
            case ')':
            case '|': return false;  // nothing to repeat, or an anchor this matcher does not keep
            case '{':
                if (quantifier_ahead(at_ - 1)) return false;
                [[fallthrough]];
            default: node = one_byte(c); return true;
        }
    }

    // "[...]" after its "[": ranges, escapes and a leading "^".
    bool read_class(Node& node) {
        node.kind = Node::Kind::Set;
        const bool negated = more() && peek() == '^';
        if (negated) ++at_;
        std::bitset<256> set;
        for (;;) {
            if (!more()) return false;
            char c = source_[at_++];
            if (c == ']') break;
            int low = static_cast<unsigned char>(c);
            if (c == '\\') {
                if (!more()) return false;
                const char escaped = source_[at_++];
                if (auto escape = class_escape(escaped)) {
                    set |= *escape;
                    continue;
                }
                low = static_cast<unsigned char>(escaped);
            }
            int high = low;
            if (at_ + 1 < source_.size() && peek() == '-' && source_[at_ + 1] != ']') {
                ++at_;
                char end = source_[at_++];
                if (end == '\\') {
                    if (!more()) return false;
                    end = source_[at_++];
                    if (class_escape(end)) return false;
                }
                high = static_cast<unsigned char>(end);
                if (high < low) return false;
            }
            for (int b = low; b <= high; ++b) add_folded(set, static_cast<unsigned char>(b));
        }
        node.set = negated ? ~set : set;
        return true;
    }

    // "{n}", "{n,}" or "{n,m}" starting at `from`.
    bool quantifier_ahead(std::size_t from, unsigned* min = nullptr, unsigned* max = nullptr, std::size_t* end = nullptr) const {
        if (from >= source_.size() || source_[from] != '{') return false;
        std::size_t at = from + 1;
        auto number = [&](unsigned& out) {
            const std::size_t start = at;
            std::uint64_t value = 0;
            while (at < source_.size() && source_[at] >= '0' && source_[at] <= '9') {
                value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(source_[at] - '0'), kUnbounded);
                ++at;
            }
            out = static_cast<unsigned>(value);
            return at > start;
        };
        unsigned low = 0, high = 0;
        if (!number(low)) return false;
        high = low;
        if (at < source_.size() && source_[at] == ',') {
            ++at;
            if (!number(high)) high = kUnbounded;
        }
        if (at >= source_.size() || source_[at] != '}') return false;
        if (min) *min = low;
        if (max) *max = high;
        if (end) *end = at + 1;
        return true;
    }

    bool read_quantifier(Node& node) {
        if (!more()) return true;
        const char c = peek();
        if (c == '*' || c == '+' || c == '?') {
            node.min = c == '+' ? 1 : 0;
            node.max = c == '?' ? 1 : kUnbounded;
            ++at_;
        } else if (c == '{') {
            std::size_t end = 0;
            if (!quantifier_ahead(at_, &node.min, &node.max, &end)) return true;  // a plain "{"
            if (node.min > node.max || node.min > kRouteRepeatLimit ||
                (node.max != kUnbounded && node.max > kRouteRepeatLimit))
                return false;
            at_ = end;
        } else {
            return true;
        }
        if (more() && peek() == '?') ++at_;  // lazy or greedy: a whole-path match is the same
        return !more() || (peek() != '*' && peek() != '+' && peek() != '?' && !quantifier_ahead(at_));
    }

    std::string_view source_;
    std::size_t at_ = 0;
};

std::optional<Node> group_of(std::string_view source) {
    auto sequence = RegexReader(source).whole();
    if (!sequence || sequence->size() != 1) return std::nullopt;
    return std::move(sequence->front());
}

// A call of a continuation that owns nothing: the matcher's frames stay
// small and nothing is allocated while it backtracks.
class Next {
public:
    template <class F>
    Next(const F& f) : object_(&f), call_([](const void* o, std::size_t at) { return (*static_cast<const F*>(o))(at); }) {}
    bool operator()(std::size_t at) const { return call_(object_, at); }

private:
    const void* object_;
    bool (*call_)(const void*, std::size_t);
};

// One byte, alone or as a group whose every alternative is look-aheads
// around one byte: its repetitions need no backtracking into themselves.
bool is_one_wide(const Node& node) {
    if (node.kind == Node::Kind::Set) return true;
    if (node.kind != Node::Kind::Group) return false;
    for (const Sequence& alternative : node.alternatives) {
        std::size_t wide = 0;
        for (const Node& item : alternative) {
            if (item.kind == Node::Kind::Ahead || item.kind == Node::Kind::NotAhead) continue;
            if (item.min != 1 || item.max != 1 || !is_one_wide(item) || ++wide > 1) return false;
        }
        if (wide != 1) return false;
    }
    return true;
}

// A backtracking matcher over the pattern's tree, bounded in its steps and
// in how deep it may go (a frame per item it must come back to), so that a
// route from the project's code can neither stall the map nor overflow the
// stack. Past either bound there is no match.
class Matcher {
public:
    explicit Matcher(std::string_view text) : text_(text) {}

    bool sequence(const Sequence& items, std::size_t i, std::size_t at, const Next& next) {
        // Single bytes met once need no way back.
        while (i < items.size() && items[i].kind == Node::Kind::Set && items[i].min == 1 && items[i].max == 1) {
            if (at >= text_.size() || !items[i].set[static_cast<unsigned char>(text_[at])]) return false;
            ++i;
            ++at;
        }
        if (i == items.size()) return next(at);
        const Deeper deeper(*this);
        if (!deeper.allowed()) return false;
        auto rest = [&](std::size_t after) { return sequence(items, i + 1, after, next); };
        if (is_one_wide(items[i])) return repeat_one_wide(items[i], at, Next(rest));
        return repeat(items[i], 0, at, Next(rest));
    }

private:
    struct Deeper {
        explicit Deeper(Matcher& m) : matcher(m) { ++matcher.depth_; }
        ~Deeper() { --matcher.depth_; }
        bool allowed() const { return matcher.depth_ <= kRouteMatchDepth && ++matcher.steps_ <= kRouteMatchSteps; }
        Matcher& matcher;
    };

    // As many as there are (up to the most allowed), then fewer.
    bool repeat_one_wide(const Node& node, std::size_t at, const Next& next) {
        std::size_t count = 0;
        auto took_one = [](std::size_t) { return true; };
        while (count < node.max && at + count < text_.size() && once(node, at + count, Next(took_one))) {
            ++count;
            if (++steps_ > kRouteMatchSteps) return false;
        }
        for (std::size_t n = count + 1; n-- > node.min;) {
            if (++steps_ > kRouteMatchSteps) return false;
            if (next(at + n)) return true;
        }
        return false;
    }

    // Greedy: one more of `node` first, then what follows. A repetition
    // that took nothing would take nothing again: the loop ends there.
    bool repeat(const Node& node, unsigned count, std::size_t at, const Next& next) {
        const Deeper deeper(*this);
        if (!deeper.allowed()) return false;
        auto more = [&](std::size_t after) { return after == at ? next(at) : repeat(node, count + 1, after, next); };
        if (count < node.max && once(node, at, Next(more))) return true;
        return count >= node.min && next(at);
    }

    bool any_alternative(const Node& node, std::size_t at, const Next& next) {
        for (const Sequence& alternative : node.alternatives)
            if (sequence(alternative, 0, at, next)) return true;
        return false;
    }

    bool once(const Node& node, std::size_t at, const Next& next) {
        switch (node.kind) {
            case Node::Kind::Set:
                return at < text_.size() && node.set[static_cast<unsigned char>(text_[at])] && next(at + 1);
            case Node::Kind::Group: return any_alternative(node, at, next);
            case Node::Kind::Ahead:
            case Node::Kind::NotAhead: {
                auto found_here = [](std::size_t) { return true; };
                const bool found = any_alternative(node, at, Next(found_here));
                return found == (node.kind == Node::Kind::Ahead) && next(at);
            }
            case Node::Kind::Param:
                if (const std::size_t end = placeholder_end(at); end != at && next(end)) return true;
                return any_alternative(node, at, next);
        }
        return false;
    }

    // A step's {{name}}, or a stored URL's own parameter segment (:id,
    // {id}, <id>, [id], *): it stands for whatever value the parameter takes.
    std::size_t placeholder_end(std::size_t at) const {
        const std::string_view rest = text_.substr(at);
        if (rest.starts_with("{{")) {
            const std::size_t close = rest.find("}}");
            return close == std::string_view::npos ? at : at + close + 2;
        }
        const bool segment_start = at > 0 && text_[at - 1] == '/';
        if (!segment_start || rest.empty() || std::string_view("[{*:<").find(rest.front()) == std::string_view::npos)
            return at;
        return at + std::min(rest.find('/'), rest.size());
    }

    std::string_view text_;
    std::size_t steps_ = 0;
    std::size_t depth_ = 0;
};

bool is_whole_segment_parameter(std::string_view segment) {
    if (segment.size() > 1 && segment.front() == ':') {
        for (char c : segment.substr(1))
            if (!is_word(c)) return false;
        return true;
    }
    return false;
}

}  // namespace

bool is_express_pattern(std::string_view route) {
    std::size_t from = 0;
    while (from <= route.size()) {
        const std::size_t slash = std::min(route.find('/', from), route.size());
        const std::string_view segment = route.substr(from, slash - from);
        from = slash + 1;
        if (segment.empty() || is_whole_segment_parameter(segment)) continue;
        // Other frameworks' whole-segment parameters: {id}, <int:id>, [...slug].
        if (segment.front() == '{' || segment.front() == '<' || segment.front() == '[') continue;
        if (segment.find_first_of(":*?(+\\") != std::string_view::npos) return true;
    }
    return false;
}

RoutePattern::RoutePattern() = default;
RoutePattern::RoutePattern(RoutePattern&&) noexcept = default;
RoutePattern& RoutePattern::operator=(RoutePattern&&) noexcept = default;
RoutePattern::~RoutePattern() = default;

// Builds what Express 4's router builds from a path: each ":name" (with the
// "/" or "." before it, its own "(pattern)", a "*" for more segments and a
// "?" that makes the whole optional) becomes a group; a lone "*" takes
// anything; a "." is a dot; the rest is read as a regular expression.
std::optional<RoutePattern> RoutePattern::compile(std::string_view route) {
    if (route.size() > kRoutePatternLimit) return std::nullopt;
    auto root = std::make_unique<Node>();
    Sequence& top = root->alternatives.emplace_back();
    std::string literal;  // regular-expression text since the last parameter or "*"
    auto flush = [&] {
        RegexReader reader(literal);
        if (!top.empty() && top.back().kind == Node::Kind::Group && top.back().max == 1 && top.back().min == 1 &&
            !reader.quantify_front(top.back()))
            return false;
        auto items = reader.whole();
        if (!items) return false;
        for (Node& item : *items) top.push_back(std::move(item));
        return true;
    };
    std::size_t i = 0;
    while (i < route.size()) {
        const char c = route[i];
        if (c == '\\' && i + 1 < route.size()) {
            literal += route.substr(i, 2);
            i += 2;
            continue;
        }
        std::size_t j = i;
        const bool slash = route[j] == '/';
        if (slash) ++j;
        const bool format = j < route.size() && route[j] == '.';
        if (format) ++j;
        if (j + 1 < route.size() && route[j] == ':' && is_word(route[j + 1])) {
            ++j;
            while (j < route.size() && is_word(route[j])) ++j;
            std::string capture;
            if (j < route.size() && route[j] == '(') {
                if (const std::size_t close = route.find(')', j); close != std::string_view::npos) {
                    capture = std::string(route.substr(j, close + 1 - j));
                    j = close + 1;
                    // The first "*" of a pattern, unless an escape comes first, is "(.*)".
                    const std::size_t star = capture.find_first_of("\\*");
                    if (star != std::string::npos && capture[star] == '*') capture.replace(star, 1, "(.*)");
                }
            }
            const bool star = j < route.size() && route[j] == '*';
            if (star) ++j;
            const bool optional = j < route.size() && route[j] == '?';
            if (optional) ++j;
            const std::string dot = format ? "\\." : "";
            if (capture.empty())
                capture = slash || format || literal.empty() ? "([^/" + dot + "]+?)"
                                                             : "((?:(?!/|" + literal + ").)+?)";
            if (!flush()) return std::nullopt;
            literal.clear();
            Node whole;
            whole.min = optional ? 0 : 1;
            Sequence& inside = whole.alternatives.emplace_back();
            if (format) inside.push_back(one_byte('.'));
            if (slash) inside.push_back(one_byte('/'));
            auto value = group_of(capture);
            if (!value || value->kind != Node::Kind::Group) return std::nullopt;
            value->kind = Node::Kind::Param;
            inside.push_back(std::move(*value));
            if (star) {
                auto more = group_of("((?:[/" + dot + "].+?)?)");
                if (!more) return std::nullopt;
                inside.push_back(std::move(*more));
            }
            top.push_back(std::move(whole));
            i = j;
            continue;
        }
        if (c == '.') {
            literal += "\\.";
        } else if (c == '*') {
            if (!flush()) return std::nullopt;
            literal.clear();
            auto any = group_of("(.*)");
            if (!any) return std::nullopt;
            top.push_back(std::move(*any));
        } else {
            literal += c;
        }
        ++i;
    }
    if (!flush()) return std::nullopt;
    // One trailing slash is allowed; a route that ends in one makes it optional.
    if (route.ends_with('/') && !top.empty() && top.back().kind == Node::Kind::Set && top.back().max == 1)
        top.back().min = 0;
    else {
        Node trailing = one_byte('/');
        trailing.min = 0;
        top.push_back(std::move(trailing));
    }
    RoutePattern pattern;
    pattern.root_ = std::move(root);
    return pattern;
}

bool RoutePattern::matches(std::string_view path) const {
    if (path.size() > kRoutePathLimit) return false;
    Matcher matcher(path);
    auto whole = [&](std::size_t end) { return end == path.size(); };
    return matcher.sequence(root_->alternatives.front(), 0, 0, Next(whole));
}

}  // namespace checks
