#include "ui/widgets/jsonview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/json.h"
#include "ui/widgets/fold.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr float kRowHeight = 24;
constexpr float kRowPadding = 3.5f;  // above and below a row's 17-pixel text line
constexpr float kIndent = 16;
constexpr float kTreeTextSize = 13;
constexpr float kChevronSize = 12;
constexpr std::string_view kIconFault = "\xEE\x81\xB7"; // U+E077

// JSON's white space: core::is_ascii_space without \v and \f.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void skip_space(JsonScanner& s) {
    while (s.position < s.text.size() && is_space(s.text[s.position])) ++s.position;
}

void fail(JsonScanner& s, std::string_view message, std::size_t at) {
    if (!s.error) s.error = JsonFault{std::string(message), at};
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool number_is_valid(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    if (i >= t.size() || !is_digit(t[i])) return false;
    if (t[i] == '0') {
        ++i;
    } else {
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (i >= t.size() || !is_digit(t[i])) return false;
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i >= t.size() || !is_digit(t[i])) return false;
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    return i == t.size();
}

// A string from its opening quote at the position; moves past the closing
// quote. Escapes must be the ones JSON has.
bool scan_string(JsonScanner& s) {
    std::size_t i = s.position + 1;
    while (i < s.text.size()) {
        unsigned char c = static_cast<unsigned char>(s.text[i]);
        if (c == '"') {
            s.position = i + 1;
            return true;
        }
        if (c <= 31) {
            fail(s, "control character in string", i);
            return false;
        }
        if (c == '\\') {
            if (i + 1 >= s.text.size()) break;
            char e = s.text[i + 1];
            if (e == 'u') {
                bool hex = i + 5 < s.text.size();
                for (std::size_t k = 2; hex && k < 6; ++k) hex = is_hex(s.text[i + k]);
                if (!hex) {
                    fail(s, "invalid escape in string", i);
                    return false;
                }
                i += 6;
                continue;
            }
            if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                fail(s, "invalid escape in string", i);
                return false;
            }
            i += 2;
            continue;
        }
        ++i;
    }
    fail(s, "unterminated string", s.text.size());
    return false;
}

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

std::int32_t tree_text(Ctx& ctx, std::string_view bytes, Colour colour) {
    std::int32_t node = text(ctx, bytes, kFontMono, kTreeTextSize * ctx.theme.text_scale, colour, false);
    ctx.nodes[std::size_t(node)].line_height = 1.3f;
    // The view is there to show the whole value: no part of a row is cut.
    ctx.nodes[std::size_t(node)].flags |= kNoShrinkW;
    return node;
}

// A scalar value is as wide as its text while the row has room, and
// otherwise gives way to the row's width and wraps there, breaking inside a
// long word too (a 5,000-character string has no blank to break at).
void wrapped_value(Ctx& ctx, std::string_view bytes, Colour colour) {
    std::int32_t box = new_node(ctx, 0);
    ctx.nodes[std::size_t(box)].flags |= kNoMinContent;
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(box);
    std::int32_t node = text(ctx, bytes, kFontMono, kTreeTextSize * ctx.theme.text_scale, colour, true);
    ctx.nodes[std::size_t(node)].line_height = 1.3f;
    end_container(ctx);
}

struct TreeHover {
    float value = 0;
};

// The id push_id gives the index under the open id scope (the view's).
std::uint32_t row_id(Ctx& ctx, std::uint32_t view, std::int32_t index) {
    if (ctx.id_count >= kMaxIds) return view ^ (std::uint32_t(index) * 0x9E3779B1u + 1);
    push_id(ctx, std::uint32_t(index));
    std::uint32_t id = ctx.id_stack[std::size_t(ctx.id_count - 1)];
    pop_id(ctx);
    return id;
}

void json_tree_node(Ctx& ctx, std::uint32_t view, const JsonScanner& sc, JsonViewState& st, std::int32_t index,
                    const SyntaxPalette& palette, bool last) {
    const JsonNode& node = sc.nodes[std::size_t(index)];
    const bool container = node.kind == JsonKind::Array || node.kind == JsonKind::Object;
    std::uint32_t id = row_id(ctx, view, index);
    Response r = interact(ctx, id, container ? std::uint32_t(kFocusable) : 0u);
    if (container && r.clicked) st.collapsed.flip(std::size_t(index));
    const bool collapsed = st.collapsed.test(std::size_t(index));
    float& hover = state<TreeHover>(ctx, id).value;
    fade_toward(ctx, hover, container && r.hovered ? 1.0f : 0.0f, 0.1f);
    if (container && r.hovered) set_cursor(ctx, kCursorHand);

    std::int32_t row_node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(row_node)];
        n.direction = Direction::Row;
        n.align = Align::Start;
        n.width = fill(1);
        n.align_self = Align::Stretch;
        // A wrapped value makes its row taller; the text of a one-line row
        // stands where a 24-pixel row centres it.
        n.min_h = kRowHeight;
        n.padding[kTop] = n.padding[kBottom] = kRowPadding;
        n.padding[kLeft] = float(node.depth) * kIndent + 8;
        for (float& radius : n.radii) radius = 6;
        Colour wash = pal(ctx, kHoverTint);
        n.background = with_alpha(wash, std::uint8_t(std::clamp(float(alpha_of(wash)) * hover + 0.5f, 0.0f, 255.0f)));
        if (container) n.flags |= kClick;
    }
    if (container && r.focus_visible) focus_ring(ctx, row_node, 1.0f);
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(row_node);
    if (container) {
        std::int32_t mark =
            chevron(ctx, collapsed ? -std::numbers::pi_v<float> / 2 : 0.0f, kChevronSize, pal(ctx, kTextMuted));
        ctx.nodes[std::size_t(mark)].align_self = Align::Center;
    } else {
        spacer(ctx, kChevronSize);
    }
    spacer(ctx, 4);

    const Colour punctuation = palette[std::size_t(TokenKind::punctuation)];
    bool keyed = node.key_length >= 0 && node.parent >= 0 && sc.nodes[std::size_t(node.parent)].kind == JsonKind::Object;
    if (keyed) {
        std::string key = "\"" + std::string(sc.text.substr(std::size_t(node.key_start), std::size_t(node.key_length))) + "\"";
        tree_text(ctx, key, palette[std::size_t(TokenKind::call)]);
        tree_text(ctx, ": ", punctuation);
    }
    std::string_view source = sc.text.substr(std::size_t(node.value_start), std::size_t(node.value_length));
    switch (node.kind) {
    case JsonKind::Number: wrapped_value(ctx, source, palette[std::size_t(TokenKind::number)]); break;
    case JsonKind::String: wrapped_value(ctx, source, palette[std::size_t(TokenKind::string)]); break;
    case JsonKind::Null:
    case JsonKind::Boolean: wrapped_value(ctx, source, palette[std::size_t(TokenKind::constant)]); break;
    case JsonKind::Array:
    case JsonKind::Object: {
        bool array = node.kind == JsonKind::Array;
        if (!collapsed) {
            tree_text(ctx, array ? "[" : "{", punctuation);
        } else {
            std::string folded = std::string(array ? "[ " : "{ ") + std::to_string(node.child_count) +
                                 (array ? " item" : " key") + (node.child_count == 1 ? "" : "s") + (array ? " ]" : " }");
            tree_text(ctx, folded, punctuation);
        }
        break;
    }
    }
    if (!last && !(container && !collapsed)) tree_text(ctx, ",", punctuation);
    end_container(ctx);

    if (!container || collapsed) return;
    for (std::int32_t c = node.first_child; c >= 0; c = sc.nodes[std::size_t(c)].next_sibling)
        json_tree_node(ctx, view, sc, st, c, palette, sc.nodes[std::size_t(c)].next_sibling < 0);
    std::int32_t closing = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[std::size_t(closing)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.height = fixed(kRowHeight);
        n.padding[kLeft] = float(node.depth) * kIndent + 24;
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(closing);
    std::string closer = node.kind == JsonKind::Array ? "]" : "}";
    if (!last) closer += ",";
    tree_text(ctx, closer, punctuation);
    end_container(ctx);
}

} // namespace

std::int32_t scan_json_value(JsonScanner& s, std::int32_t parent, std::int32_t depth, std::int32_t key_start,
                             std::int32_t key_length) {
    if (depth > kMaxJsonViewDepth) {
        fail(s, "nested too deeply", s.position);
        return -1;
    }
    skip_space(s);
    if (s.position >= s.text.size()) {
        fail(s, "unexpected end", s.position);
        return -1;
    }
    if (s.nodes.size() >= kMaxJsonViewNodes) {
        fail(s, "too large", s.position);
        return -1;
    }
    const auto index = std::int32_t(s.nodes.size());
    JsonNode fresh;
    fresh.key_start = key_start;
    fresh.key_length = key_length;
    fresh.parent = parent;
    fresh.depth = depth;
    s.nodes.push_back(fresh);

    const std::size_t d = s.position;
    const char c = s.text[d];
    if (c == '"') {
        if (!scan_string(s)) return -1;
        s.nodes[std::size_t(index)].kind = JsonKind::String;
    } else if (c == '[' || c == '{') {
        const bool array = c == '[';
        const char closer = array ? ']' : '}';
        s.nodes[std::size_t(index)].kind = array ? JsonKind::Array : JsonKind::Object;
        ++s.position;
        skip_space(s);
        if (s.position < s.text.size() && s.text[s.position] == closer) {
            ++s.position;
            return index;
        }
        std::int32_t previous = -1;
        for (;;) {
            skip_space(s);
            std::int32_t child_key = 0, child_key_length = -1;
            if (!array) {
                if (s.position >= s.text.size() || s.text[s.position] != '"') {
                    fail(s, "expected a string", s.position);
                    return -1;
                }
                std::size_t key_quote = s.position;
                if (!scan_string(s)) return -1;
                child_key = std::int32_t(key_quote + 1);
                child_key_length = std::int32_t(s.position - key_quote - 2);
                skip_space(s);
                if (s.position >= s.text.size() || s.text[s.position] != ':') {
                    fail(s, "expected ':'", s.position);
                    return -1;
                }
                ++s.position;
            }
            std::int32_t child = scan_json_value(s, index, depth + 1, child_key, child_key_length);
            if (child < 0) return -1;
            if (previous < 0)
                s.nodes[std::size_t(index)].first_child = child;
            else
                s.nodes[std::size_t(previous)].next_sibling = child;
            previous = child;
            ++s.nodes[std::size_t(index)].child_count;
            skip_space(s);
            if (s.position < s.text.size() && s.text[s.position] == ',') {
                ++s.position;
                continue;
            }
            if (s.position < s.text.size() && s.text[s.position] == closer) {
                ++s.position;
                return index;
            }
            fail(s, array ? "expected ',' or ']'" : "expected ',' or '}'", s.position);
            return -1;
        }
    } else if (c == '-' || is_digit(c)) {
        std::size_t end = d;
        while (end < s.text.size() && (is_digit(s.text[end]) || std::string_view("+-.eE").find(s.text[end]) != std::string_view::npos))
            ++end;
        if (!number_is_valid(s.text.substr(d, end - d))) {
            fail(s, "invalid number", d);
            return -1;
        }
        s.position = end;
        s.nodes[std::size_t(index)].kind = JsonKind::Number;
    } else {
        std::string_view rest = s.text.substr(d);
        if (rest.starts_with("true")) {
            s.position = d + 4;
            s.nodes[std::size_t(index)].kind = JsonKind::Boolean;
        } else if (rest.starts_with("null")) {
            s.position = d + 4;
            s.nodes[std::size_t(index)].kind = JsonKind::Null;
        } else if (rest.starts_with("false")) {
            s.position = d + 5;
            s.nodes[std::size_t(index)].kind = JsonKind::Boolean;
        } else {
            fail(s, "unexpected character", d);
            return -1;
        }
    }
    s.nodes[std::size_t(index)].value_start = std::int32_t(d);
    s.nodes[std::size_t(index)].value_length = std::int32_t(s.position - d);
    return index;
}

JsonScanner check_json(std::string_view text) {
    JsonScanner s;
    s.text = text;
    if (scan_json_value(s, -1, 0, 0, -1) >= 0) {
        skip_space(s);
        if (s.position < text.size()) fail(s, "unexpected text after the value", s.position);
    }
    // What the structure scan does not look at (the bytes inside strings)
    // is left to the program's reader.
    if (!s.error && !core::json_parse(text)) fail(s, "not valid UTF-8 text", 0);
    return s;
}

std::string json_fault_text(const JsonScanner& s) {
    std::size_t at = s.error ? std::min(s.error->position, s.text.size()) : 0;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (s.text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "Invalid JSON: " + (s.error ? s.error->message : std::string("error")) + " (line " + std::to_string(line) +
           ", column " + std::to_string(column) + ")";
}

bool json_view(Ctx& ctx, std::string_view label, std::string_view text_in, const JsonViewOptions& options) {
    std::uint32_t id = id_from_label(ctx, label);
    JsonScanner sc = check_json(text_in);
    const bool valid = !sc.error;
    JsonViewState& st = state<JsonViewState>(ctx, id);
    if (valid && !st.initialised) {
        std::int32_t depth = options.collapse_depth < 1 ? 2 : options.collapse_depth;
        for (std::size_t k = 0; k < sc.nodes.size(); ++k) {
            const JsonNode& n = sc.nodes[k];
            if ((n.kind == JsonKind::Array || n.kind == JsonKind::Object) && n.depth >= depth) st.collapsed.set(k);
        }
        st.initialised = true;
    }
    SyntaxPalette palette = syntax_palette(ctx);
    for (Colour& c : palette) c = resolve_theme_colour(ctx, c);

    std::int32_t frame = new_node(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(frame)];
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.background = ctx.dark ? mix(pal(ctx, kSurface), pal(ctx, kBg), 0.4f) : pal(ctx, kSunken);
        n.border_colour = pal(ctx, kBorder);
        n.border_width = 1;
        for (float& r : n.radii) r = ctx.theme.sizes[kRadiusMd];
        n.flags |= kClip;
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(frame);

    std::uint8_t density = effective_density(ctx, options.density);
    float p = options.padding_given ? options.padding : density == 0 ? 5.5f : density == 2 ? 10.0f : 8.0f;
    ScrollOptions so;
    so.width = fill();
    so.height = fit();
    so.padding = p;
    so.max_height = options.max_height > 0 ? options.max_height : 0;
    scroll_area(ctx, id ^ kJsonScrollKey, so);

    if (valid) {
        push_label_id(ctx, label);
        json_tree_node(ctx, id, sc, state<JsonViewState>(ctx, id), 0, palette, true);
        pop_id(ctx);
    } else {
        std::int32_t row_node = new_node(ctx, 0);
        Node& n = ctx.nodes[std::size_t(row_node)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 8;
        std::uint8_t d = ctx.theme.density;
        n.padding[kTop] = n.padding[kBottom] = n.padding[kLeft] = scale_for_density(6, d);
        if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(row_node);
        std::int32_t icon = text(ctx, kIconFault, kFontIcons, 16, pal(ctx, kDanger), false);
        ctx.nodes[std::size_t(icon)].line_height = 1.0f;
        ctx.nodes[std::size_t(icon)].align_self = Align::Center;
        std::int32_t message = text(ctx, json_fault_text(sc), kFontRegular,
                                    ctx.theme.sizes[kTextSm] * ctx.theme.text_scale, pal(ctx, kDanger), true);
        ctx.nodes[std::size_t(message)].line_height = 1.4f;
        end_container(ctx);
    }
    end_container(ctx);
    end_container(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = frame;
    return valid;
}

} // namespace quorl
