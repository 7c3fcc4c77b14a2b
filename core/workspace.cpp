#include "core/workspace.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/names.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/toml.h"
#include "core/utf8.h"

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view project_folder_name = ".tessaloo";
constexpr std::string_view workspace_file_name = "workspace.json";

// Names tried for a damaged file. Past the last one the file stays where it
// is rather than replacing an earlier damaged copy.
constexpr std::uint64_t max_broken_copies = 100000;

// "approved_roles" is an older file's list of approved roles. Approvals now
// live in the settings folder, where a cloned project cannot bring its own:
// the key is dropped, neither read nor written back.
constexpr std::string_view known_keys[] = {
    "version", "name", "folder", "canvas", "nodes", "note", "manager", "approved_roles", "sessions", "active_session", "pulse"};

bool has_session_objects(const Json& value) {
    const Json* sessions = value.get("sessions");
    const JsonArray* items = sessions ? sessions->as_array() : nullptr;
    return items && std::any_of(items->begin(), items->end(), [](const Json& j) { return j.is_object(); });
}

std::string strip_trailing_separators(std::string text) {
    while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

// Nothing when the text is not JSON or not an object.
std::optional<Json> parse_object(const std::string& bytes) {
    auto value = json_parse(valid_utf8(bytes));
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

struct MovedAside {
    std::string name;
};

// Moves the file to the first free broken name beside it, or, given the
// bytes that were read of it, writes them there and leaves the file.
std::expected<MovedAside, std::string> keep_aside(const fs::path& file, const std::string* bytes = nullptr) {
    fs::path folder = file.parent_path();
    for (std::uint64_t i = 1; i <= max_broken_copies; ++i) {
        std::string name = broken_file_name(i);
        std::error_code ec;
        fs::file_status status = fs::symlink_status(folder / path_from_utf8(name), ec);
        if (!ec && status.type() != fs::file_type::not_found) continue;  // something of that name is there
        if (bytes) {
            if (auto written = write_file_atomic(path_to_utf8(folder / path_from_utf8(name)), *bytes); !written)
                return std::unexpected(written.error());
            return MovedAside{name};
        }
        fs::rename(file, folder / path_from_utf8(name), ec);
        if (ec) return std::unexpected(ec.message());
        return MovedAside{name};
    }
    return std::unexpected("every name up to " + broken_file_name(max_broken_copies) + " is taken");
}

template <typename Fits>
void check_type(const Json& value, std::string_view key, Fits fits, std::vector<std::string>& wrong) {
    if (const Json* member = value.get(key); member && !fits(*member)) wrong.push_back("\"" + std::string(key) + "\"");
}

// Whether a "nodes" item reads as a node with every member it has.
bool is_whole_node(const Json& item) {
    if (!item.is_object() || !node_from_json(item)) return false;
    auto fits = [&](std::string_view key, bool (Json::*is)() const) {
        const Json* member = item.get(key);
        return !member || (member->*is)();
    };
    for (std::string_view key : {"n", "x", "y", "w", "h"})
        if (!fits(key, &Json::is_number)) return false;
    for (std::string_view key : {"dir", "name", "role"})
        if (!fits(key, &Json::is_string)) return false;
    return fits("collapsed", &Json::is_bool);
}

// Whether a session's "nodes" (when it has them) would be read whole.
bool has_whole_nodes(const Json& session) {
    const Json* nodes = session.get("nodes");
    if (!nodes) return true;
    const JsonArray* items = nodes->as_array();
    return items && std::all_of(items->begin(), items->end(), is_whole_node);
}

// The known members that are of the wrong type (read as missing, so a save
// would lose them), in plain words; empty when there are none.
std::string wrong_types(const Json& value) {
    std::vector<std::string> wrong;
    check_type(value, "name", [](const Json& v) { return v.is_string(); }, wrong);
    check_type(value, "version", [](const Json& v) { return v.is_number(); }, wrong);
    check_type(value, "active_session", [](const Json& v) { return v.is_number(); }, wrong);
    check_type(value, "note", [](const Json& v) { return v.is_object(); }, wrong);
    check_type(value, "pulse", [](const Json& v) { return v.is_object(); }, wrong);
    check_type(value, "sessions", [](const Json& v) {
        const JsonArray* items = v.as_array();
        return items && std::all_of(items->begin(), items->end(), [](const Json& j) { return j.is_object(); });
    }, wrong);
    // The nodes that are read: those of each session, or the older form's own.
    const Json* sessions = value.get("sessions");
    const JsonArray* session_items = sessions ? sessions->as_array() : nullptr;
    bool nodes_whole = has_whole_nodes(value);
    if (has_session_objects(value)) {
        nodes_whole = std::all_of(session_items->begin(), session_items->end(),
                                  [](const Json& j) { return !j.is_object() || has_whole_nodes(j); });
    }
    if (!nodes_whole) wrong.push_back("\"nodes\"");
    std::string text;
    for (std::size_t i = 0; i < wrong.size(); ++i) text += (i ? ", " : "") + wrong[i];
    if (text.empty()) return text;
    return "its " + text + (wrong.size() == 1 ? " is" : " are") + " of the wrong type";
}

}  // namespace

Workspace new_workspace(const std::string& folder) {
    Workspace w;
    w.folder = folder;
    fs::path path = path_from_utf8(valid_utf8(folder));
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    std::string last = path.has_filename() ? path_to_utf8(path.filename()) : std::string();
    if (last.empty() || last == "..") {
        last = strip_trailing_separators(folder);
        if (last.empty()) last = folder;
    }
    w.name = valid_utf8(last);
    w.sessions.emplace_back();
    return w;
}

std::string workspace_path(const std::string& folder) {
    return path_to_utf8(path_from_utf8(folder) / path_from_utf8(project_folder_name) / path_from_utf8(workspace_file_name));
}

Json workspace_to_json(const Workspace& workspace, bool with_folder) {
    Json out = Json::object();
    out.set("version", Json::number_text(std::to_string(workspace.version)));
    out.set("name", Json::string(workspace.name));
    if (with_folder) out.set("folder", Json::string(workspace.folder));
    Json sessions = Json::array();
    for (const WorkspaceSession& s : workspace.sessions) sessions.push(session_to_json(s));
    out.set("sessions", std::move(sessions));
    out.set("active_session", Json::number_text(std::to_string(workspace.active_session + 1)));
    if (workspace.pulse_folded || workspace.pulse_width != Workspace::default_pulse_width || !workspace.pulse_extra.empty()) {
        Json pulse = Json::object();
        pulse.set("folded", Json::boolean(workspace.pulse_folded));
        pulse.set("width", layout_number(workspace.pulse_width));
        for (const JsonMember& m : workspace.pulse_extra) pulse.set(m.key, m.value);
        out.set("pulse", std::move(pulse));
    }
    if (workspace.note) {
        const WorkspaceNote& note = *workspace.note;
        Json n = Json::object();
        n.set("text", Json::string(note.text));
        n.set("styles", Json::string(note.styles));
        n.set("size", layout_number(note.size));
        n.set("line", layout_number(note.line));
        for (const JsonMember& m : note.extra) n.set(m.key, m.value);
        out.set("note", std::move(n));
    }
    for (const JsonMember& m : workspace.extra) out.set(m.key, m.value);
    return out;
}

std::optional<Workspace> workspace_from_json(const Json& value, const std::string& folder) {
    if (!value.is_object()) return std::nullopt;
    Workspace w = new_workspace(folder);

    if (const Json* name = value.get("name"); name && name->as_string()) {
        std::string cleaned = clean_name(*name->as_string());
        if (!cleaned.empty()) w.name = std::move(cleaned);
    }

    if (auto version = layout_integer(value.get("version"))) w.version = std::max<std::uint64_t>(*version, Workspace::current_version);

    w.sessions.clear();
    if (const Json* sessions = value.get("sessions"); sessions && sessions->is_array()) {
        for (const Json& element : *sessions->as_array()) {
            if (element.is_object()) w.sessions.push_back(session_from_json(element, true));
        }
    }
    if (w.sessions.empty()) w.sessions.push_back(session_from_json(value, false));

    if (auto active = layout_integer(value.get("active_session")); active && *active >= 1 && *active - 1 < w.sessions.size()) {
        w.active_session = static_cast<std::size_t>(*active - 1);
    }

    if (const Json* note = value.get("note"); note && note->is_object()) {
        const Json* text = note->get("text");
        if (text && text->as_string() && !text->as_string()->empty()) {
            WorkspaceNote n;
            n.text = *text->as_string();
            if (const Json* styles = note->get("styles"); styles && styles->as_string()) n.styles = *styles->as_string();
            n.size = layout_float(note->get("size")).value_or(0.0f);
            n.line = layout_float(note->get("line")).value_or(1.0f);
            n.extra = extra_keys(*note, {"text", "styles", "size", "line"});
            w.note = std::move(n);
        }
    }

    if (const Json* pulse = value.get("pulse"); pulse && pulse->is_object()) {
        const Json* folded = pulse->get("folded");
        w.pulse_folded = folded && folded->as_bool() ? *folded->as_bool() : false;
        if (auto width = layout_float(pulse->get("width"))) {
            w.pulse_width = std::clamp(*width, Workspace::min_pulse_width, Workspace::max_pulse_width);
        }
        w.pulse_extra = extra_keys(*pulse, {"folded", "width"});
    }

    w.extra = extra_keys(value, known_keys);
    return w;
}

WorkspaceLoad load_workspace(const std::string& folder) {
    WorkspaceLoad load;
    std::string path = workspace_path(folder);
    auto bytes = read_project_file(folder, path, kMaxWorkspaceFileBytes);
    if (!bytes) {
        load.workspace = new_workspace(folder);
        if (!bytes.error().missing) {
            load.message = "Can't read workspace.json (" + bytes.error().message + "). Changes are not saved.";
            load.save_blocked = true;
        }
        return load;
    }

    if (auto value = parse_object(*bytes)) {
        load.workspace = *workspace_from_json(*value, folder);
        load.legacy_form = !has_session_objects(*value);
        // What of it cannot be read goes aside as it was before the
        // workspace read in its place is saved over it.
        std::string damage = !is_utf8(*bytes) ? std::string("it holds text that is not UTF-8") : wrong_types(*value);
        if (!damage.empty()) {
            if (auto kept = keep_aside(path_from_utf8(path), &*bytes)) {
                load.message = "workspace.json was damaged (" + damage + "). It was kept as " + kept->name +
                               " and what could be read of it is used.";
                load.rewrite = true;
            } else {
                load.message = "workspace.json is damaged (" + damage + ") and can't be kept aside (" + kept.error() +
                               "). Changes are not saved.";
                load.save_blocked = true;
            }
        }
        return load;
    }

    load.workspace = new_workspace(folder);
    auto moved = keep_aside(path_from_utf8(path));
    if (!moved) {
        load.message = "workspace.json is damaged and can't be moved aside (" + moved.error() + "). Changes are not saved.";
        load.save_blocked = true;
    } else {
        load.message = "workspace.json was damaged. It was kept as " + moved->name + " and a new workspace started.";
    }
    return load;
}

std::expected<void, std::string> save_workspace(const Workspace& workspace) {
    return write_file_atomic(workspace_path(workspace.folder), json_to_text(workspace_to_json(workspace, false)) + "\n");
}

std::expected<void, std::string> export_layout(const Workspace& workspace, const std::string& path) {
    return write_file_atomic(path, json_to_text(workspace_to_json(workspace, true)) + "\n");
}

std::expected<Workspace, std::string> import_layout(const std::string& path) {
    auto bytes = read_file(path, kMaxWorkspaceFileBytes);
    if (!bytes) return std::unexpected("Can't read the layout (" + bytes.error().message + ").");
    auto value = parse_object(*bytes);
    if (!value) return std::unexpected("This file is not a tessaloo layout.");

    std::string folder;
    const Json* named = value->get("folder");
    if (named && named->as_string() && !trim_white_space(*named->as_string()).empty()) {
        folder = *named->as_string();
    } else {
        std::error_code ec;
        fs::path file = fs::absolute(path_from_utf8(path), ec);
        if (ec) file = path_from_utf8(path);
        fs::path holder = file.parent_path();
        if (holder.filename() == path_from_utf8(project_folder_name) && holder.has_parent_path() &&
            holder.parent_path() != holder) {
            folder = path_to_utf8(holder.parent_path());
        } else {
            return std::unexpected("The layout doesn't say which project folder it belongs to.");
        }
    }

    std::error_code ec;
    if (!fs::is_directory(path_from_utf8(folder), ec)) return std::unexpected("The layout's project folder is gone: " + folder);
    auto workspace = workspace_from_json(*value, folder);
    if (!workspace) return std::unexpected("This file is not a tessaloo layout.");
    return *workspace;
}

std::string broken_file_name(std::uint64_t i) {
    if (i < 2) return "workspace.broken.json";
    return "workspace.broken-" + std::to_string(i) + ".json";
}

std::uint64_t unix_seconds(std::chrono::system_clock::time_point when) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::uint64_t unix_now() { return unix_seconds(std::chrono::system_clock::now()); }

}  // namespace core
