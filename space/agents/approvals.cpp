#include "space/agents/approvals.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/aside.h"
#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/toml.h"
#include "core/utf8.h"

namespace agents {

namespace fs = std::filesystem;
using core::Json;

namespace {

// Far beyond any real list of projects and roles; a larger file is not ours.
constexpr std::size_t kMaxApprovalsBytes = 8 * 1024 * 1024;

struct ApprovalsFile {
    Json document;
    std::optional<std::string> bytes_not_utf8;  // the file as it was, when it held such text
};

// The whole file as JSON: an empty object when there is none yet.
std::expected<ApprovalsFile, std::string> read_approvals_file(std::string_view settings_dir) {
    // Never a file of the current folder in place of the settings folder.
    if (settings_dir.empty()) return std::unexpected("there is no settings folder to keep approvals in");
    const std::string path = approvals_path(settings_dir);
    auto text = core::read_file(path, kMaxApprovalsBytes);
    if (!text) {
        if (text.error().missing) return ApprovalsFile{Json::object(), std::nullopt};
        return std::unexpected(path + " cannot be read: " + text.error().message);
    }
    ApprovalsFile file{Json::object(), std::nullopt};
    std::optional<Json> value;
    if (core::is_utf8(*text)) {
        value = core::json_parse(*text);
    } else {
        value = core::json_parse(core::valid_utf8(*text));
        file.bytes_not_utf8 = std::move(*text);
    }
    if (!value || !value->is_object()) return std::unexpected(path + " is damaged: it is not a JSON object");
    file.document = std::move(*value);
    return file;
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
    // The file is UTF-8 JSON: a name's broken bytes are kept as U+FFFD, as
    // the reader would read them.
    return core::valid_utf8(core::path_to_utf8(full));
}

std::expected<LoadedApprovals, std::string> load_approvals(std::string_view settings_dir, std::string_view project) {
    auto file = read_approvals_file(settings_dir);
    if (!file) return std::unexpected(file.error());
    LoadedApprovals loaded;
    std::vector<std::string> damage;
    if (file->bytes_not_utf8)
        damage.push_back("it holds text that is not UTF-8, read as \xEF\xBF\xBD, and no role approved with that text counts");
    const Json* roles = file->document.get(approval_key(project));
    if (roles && !roles->is_object()) {
        damage.push_back("this project's entry is not a list of approvals, so no role of it counts as approved");
    } else if (roles) {
        std::size_t ignored = 0;
        for (const core::JsonMember& member : *roles->as_object()) {
            if (const core::JsonText* text = member.value.as_string()) loaded.approvals.push_back({member.key, *text});
            else ++ignored;
        }
        if (ignored == 1) damage.push_back("1 approval of this project is not a text and counts for nothing");
        if (ignored > 1)
            damage.push_back(std::to_string(ignored) + " approvals of this project are not texts and count for nothing");
    }
    if (!damage.empty()) {
        std::string what = approvals_path(settings_dir) + " is damaged: ";
        for (std::size_t i = 0; i < damage.size(); ++i) what += (i ? "; " : "") + damage[i];
        loaded.damage = what + ". The file is left as it is until a role is approved again";
    }
    return loaded;
}

bool role_approved(const std::vector<RoleApproval>& approvals, std::string_view name, std::string_view text) {
    return std::ranges::any_of(approvals,
                               [&](const RoleApproval& a) { return a.name == name && a.text == text; });
}

std::expected<void, std::string> set_approval(std::string_view settings_dir, std::string_view project,
                                              std::string_view name, std::optional<std::string_view> text) {
    auto read = read_approvals_file(settings_dir);
    if (!read) return std::unexpected(read.error());
    // The write replaces the broken bytes: the file as it was goes aside first.
    if (read->bytes_not_utf8) {
        const std::filesystem::path path = core::path_from_utf8(approvals_path(settings_dir));
        if (auto kept = core::copy_aside(path, "approvals", ".json", *read->bytes_not_utf8); !kept)
            return std::unexpected(approvals_path(settings_dir) + " holds text that is not UTF-8 and could not be kept aside (" +
                                   kept.error() + "), so it is left as it is");
    }
    Json* file = &read->document;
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
