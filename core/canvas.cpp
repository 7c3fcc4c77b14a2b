#include "core/canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/names.h"
#include "core/text.h"

namespace core {

namespace {

bool read_bool(const Json& object, std::string_view key) {
    const Json* v = object.get(key);
    auto flag = v ? v->as_bool() : std::nullopt;
    return flag.value_or(false);
}

const JsonText* read_string(const Json& object, std::string_view key) {
    const Json* v = object.get(key);
    return v ? v->as_string() : nullptr;
}

float in_range_or(std::optional<float> value, float low, float high, float fallback) {
    return value && *value >= low && *value <= high ? *value : fallback;
}

void append_extra(Json& object, const ExtraKeys& extra) {
    for (const JsonMember& m : extra) object.set(m.key, m.value);
}

}  // namespace

Json layout_number(float value) {
    if (!std::isfinite(value)) return Json::number_text("0");
    auto rounded = static_cast<float>(std::round(static_cast<double>(value) * 100.0) / 100.0);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    if (result.ec != std::errc()) return Json::number_text("0");
    return Json::number_text(std::string(buffer, result.ptr));
}

Json layout_size_number(float value) {
    // A positive size must stay positive in the file, or the card (or the
    // zoom) would be dropped or reset when the file is read again.
    constexpr float kSmallestWritten = 0.01f;
    if (std::isfinite(value) && value > 0.0f && value < kSmallestWritten) value = kSmallestWritten;
    return layout_number(value);
}

std::optional<float> layout_float(const Json* value) {
    std::optional<std::string_view> text = value ? value->as_number_text() : std::nullopt;
    if (!text) return std::nullopt;
    float parsed = 0.0f;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), parsed);
    if (ec != std::errc() || end != text->data() + text->size() || !std::isfinite(parsed)) return std::nullopt;
    return parsed;
}

std::optional<std::uint64_t> layout_integer(const Json* value) {
    std::optional<std::string_view> text = value ? value->as_number_text() : std::nullopt;
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t parsed = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return parsed;
}

ExtraKeys extra_keys(const Json& object, std::initializer_list<std::string_view> known) {
    return extra_keys(object, std::span<const std::string_view>(known.begin(), known.size()));
}

ExtraKeys extra_keys(const Json& object, std::span<const std::string_view> known) {
    ExtraKeys extra;
    const JsonObject* members = object.as_object();
    if (!members) return extra;
    for (const JsonMember& m : *members) {
        if (std::find(known.begin(), known.end(), m.key) == known.end()) extra.push_back(m);
    }
    return extra;
}

Json node_to_json(const CanvasNode& node) {
    Json out = Json::object();
    out.set("n", Json::number(static_cast<std::int64_t>(node.n)));
    out.set("x", layout_number(node.x));
    out.set("y", layout_number(node.y));
    out.set("w", layout_size_number(node.w));
    out.set("h", layout_size_number(node.h));
    out.set("role", Json::string(node.role));
    if (node.name) out.set("name", Json::string(*node.name));
    if (node.dir) out.set("dir", Json::string(*node.dir));
    if (node.collapsed) out.set("collapsed", Json::boolean(true));
    append_extra(out, node.extra);
    return out;
}

std::optional<CanvasNode> node_from_json(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto x = layout_float(value.get("x"));
    auto y = layout_float(value.get("y"));
    auto w = layout_float(value.get("w"));
    auto h = layout_float(value.get("h"));
    if (!x || !y || !w || !h || *w <= 0.0f || *h <= 0.0f) return std::nullopt;

    CanvasNode node;
    node.x = *x, node.y = *y, node.w = *w, node.h = *h;
    if (const JsonText* dir = read_string(value, "dir"); dir && !trim_white_space(*dir).empty()) node.dir = *dir;
    if (auto n = layout_float(value.get("n")); n && *n >= 1.0f && *n <= static_cast<float>(CanvasNode::max_number)) {
        node.n = static_cast<std::uint64_t>(*n);
    }
    if (const JsonText* name = read_string(value, "name")) {
        std::string cleaned = clean_name(*name);
        if (!cleaned.empty()) node.name = std::move(cleaned);
    }
    if (const JsonText* role = read_string(value, "role")) {
        std::string_view trimmed = trim_white_space(*role);
        if (!trimmed.empty()) node.role = std::string(trimmed);
    }
    node.collapsed = read_bool(value, "collapsed");
    node.extra = extra_keys(value, {"x", "y", "w", "h", "dir", "n", "name", "role", "collapsed"});
    return node;
}

Json session_to_json(const WorkspaceSession& session) {
    Json canvas = Json::object();
    canvas.set("pan", Json::array({layout_number(session.pan_x), layout_number(session.pan_y)}));
    canvas.set("zoom", layout_size_number(session.zoom));
    append_extra(canvas, session.canvas_extra);

    Json nodes = Json::array();
    for (const CanvasNode& node : session.nodes) nodes.push(node_to_json(node));

    const ManagerWindow& m = session.manager;
    Json manager = Json::object();
    manager.set("x", layout_number(m.x));
    manager.set("y", layout_number(m.y));
    manager.set("w", layout_number(m.w));
    manager.set("h", layout_number(m.h));
    if (m.collapsed) manager.set("collapsed", Json::boolean(true));
    if (!m.agent.empty()) manager.set("agent", Json::string(m.agent));
    if (m.session) manager.set("session", Json::boolean(true));
    if (m.open) manager.set("open", Json::boolean(true));
    if (m.conversation) {
        Json conversation = Json::object();
        conversation.set("agent", Json::string(m.conversation->agent));
        conversation.set("id", Json::string(m.conversation->id));
        manager.set("conversation", std::move(conversation));
    }
    append_extra(manager, m.extra);

    Json out = Json::object();
    out.set("canvas", std::move(canvas));
    out.set("nodes", std::move(nodes));
    out.set("manager", std::move(manager));
    append_extra(out, session.session_extra);
    return out;
}

WorkspaceSession session_from_json(const Json& value, bool keep_session_extra) {
    WorkspaceSession session;
    if (!value.is_object()) return session;

    if (const Json* canvas = value.get("canvas"); canvas && canvas->is_object()) {
        const JsonArray* pan = canvas->get("pan") ? canvas->get("pan")->as_array() : nullptr;
        if (pan && pan->size() >= 2) {
            auto px = layout_float(&(*pan)[0]);
            auto py = layout_float(&(*pan)[1]);
            if (px && py) session.pan_x = *px, session.pan_y = *py;
        }
        if (auto zoom = layout_float(canvas->get("zoom")); zoom && *zoom > 0.0f) session.zoom = *zoom;
        session.canvas_extra = extra_keys(*canvas, {"pan", "zoom"});
    }

    if (const Json* nodes = value.get("nodes"); nodes && nodes->is_array()) {
        for (const Json& element : *nodes->as_array()) {
            if (auto node = node_from_json(element)) session.nodes.push_back(std::move(*node));
        }
    }

    if (const Json* manager = value.get("manager"); manager && manager->is_object()) {
        ManagerWindow& m = session.manager;
        const ManagerWindow defaults;
        float far = ManagerWindow::max_position;
        m.x = in_range_or(layout_float(manager->get("x")), -far, far, defaults.x);
        m.y = in_range_or(layout_float(manager->get("y")), -far, far, defaults.y);
        m.w = in_range_or(layout_float(manager->get("w")), ManagerWindow::min_width, ManagerWindow::max_size, defaults.w);
        m.h = in_range_or(layout_float(manager->get("h")), ManagerWindow::min_height, ManagerWindow::max_size, defaults.h);
        m.collapsed = read_bool(*manager, "collapsed");
        m.session = read_bool(*manager, "session");
        if (const JsonText* agent = read_string(*manager, "agent")) {
            std::string lowered = ascii_lower(trim_white_space(*agent));
            if (lowered == "codex" || lowered == "claude") m.agent = lowered;
        }
        m.open = read_bool(*manager, "open");
        if (const Json* kept = manager->get("conversation"); kept && kept->is_object()) {
            const JsonText* agent = read_string(*kept, "agent");
            const JsonText* id = read_string(*kept, "id");
            if (agent && id && (agent->view() == "claude" || agent->view() == "codex") && !id->view().empty())
                m.conversation = ManagerConversation{std::string(agent->view()), std::string(id->view())};
        }
        m.extra = extra_keys(*manager, {"x", "y", "w", "h", "collapsed", "agent", "session", "open", "conversation"});
    }

    if (keep_session_extra) session.session_extra = extra_keys(value, {"canvas", "nodes", "manager"});
    return session;
}

}  // namespace core
