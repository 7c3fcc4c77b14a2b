#include "space/agents/approvals.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"

namespace agents {

namespace fs = std::filesystem;
using core::Json;

namespace {

// Far beyond any real list of projects and roles; a larger file is not ours.
constexpr std::size_t kMaxApprovalsBytes = 8 * 1024 * 1024;

// The whole file as JSON: an empty object when there is none yet.
std::expected<Json, std::string> read_approvals_file(std::string_view settings_dir) {
    // Never a file of the current folder in place of the settings folder.
    if (settings_dir.empty()) return std::unexpected("there is no settings folder to keep approvals in");
    const std::string path = approvals_path(settings_dir);
    auto text = core::read_file(path, kMaxApprovalsBytes);
    if (!text) {
        if (text.error().missing) return Json::object();
        return std::unexpected(path + " cannot be read: " + text.error().message);
    }
    auto value = core::json_parse(*text);
    if (!value || !value->is_object()) return std::unexpected(path + " is damaged: it is not a JSON object");
    return std::move(*value);
}

}  // namespace

std::string approvals_path(std::string_view settings_dir) {
    return core::path_to_utf8(core::path_from_utf8(settings_dir) / "approvals.json");
}

std::string approval_key(std::string_view project) {
    std::error_code error;
    fs::path full = fs::absolute(core::path_from_utf8(project), error);
    if (error) full = core::path_from_utf8(project);
    fs::path resolved = fs::weakly_canonical(full, error);
    full = error ? full.lexically_normal() : resolved.lexically_normal();
    // "/a/b/" and "/a/b" are one project; the root keeps its separator.
    if (full.has_relative_path() && !full.has_filename()) full = full.parent_path();
    return core::path_to_utf8(full);
}

std::expected<std::vector<RoleApproval>, std::string> load_approvals(std::string_view settings_dir,
                                                                     std::string_view project) {
    auto file = read_approvals_file(settings_dir);
    if (!file) return std::unexpected(file.error());
    std::vector<RoleApproval> approvals;
    const Json* roles = file->get(approval_key(project));
    if (!roles || !roles->is_object()) return approvals;
    for (const core::JsonMember& member : *roles->as_object())
        if (const core::JsonText* text = member.value.as_string()) approvals.push_back({member.key, *text});
    return approvals;
}

bool role_approved(const std::vector<RoleApproval>& approvals, std::string_view name, std::string_view text) {
    return std::ranges::any_of(approvals,
                               [&](const RoleApproval& a) { return a.name == name && a.text == text; });
}

std::expected<void, std::string> set_approval(std::string_view settings_dir, std::string_view project,
                                              std::string_view name, std::optional<std::string_view> text) {
    auto file = read_approvals_file(settings_dir);
    if (!file) return std::unexpected(file.error());
    const std::string key = approval_key(project);
    Json* roles = core::json_entry_or_insert(*file, key, Json::object());
    if (!roles->is_object()) *roles = Json::object();
    // Rebuilt rather than edited in place, so the changed role moves to the end.
    Json kept = Json::object();
    for (const core::JsonMember& member : *roles->as_object())
        if (member.key != name && member.value.is_string()) kept.set(member.key, member.value);
    if (text) kept.set(std::string(name), Json::string(std::string(*text)));
    if (kept.as_object()->empty()) {
        core::erase_if(*file->as_object(), [&](const core::JsonMember& m) { return m.key == key; });
    } else {
        *roles = std::move(kept);
    }
    return core::write_settings_file(settings_dir, approvals_path(settings_dir), core::json_to_text(*file) + "\n");
}

}  // namespace agents
