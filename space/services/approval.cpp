/*
 * Keeps a JSON list of project and command pairs in the settings folder and answers whether a pair
 * is in it. Both public calls read the list afresh, so nothing is held in memory between them, and
 * a new approval rewrites the whole document. A list that can't be read or parsed counts as empty,
 * so its commands stand as not approved.
 */
#include "space/services/approval.h"

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/paths.h"

namespace services {

namespace {

core::Json read_approvals(std::string_view settings_dir) {
    auto text = core::read_file(approvals_file_path(settings_dir));
    std::optional<core::Json> document = text ? core::json_parse(*text) : std::nullopt;
    const core::Json* list = document ? document->get("approved") : nullptr;
    return list && list->is_array() ? *list : core::Json::array();
}

// `list` must be an array, as as_array() is dereferenced unchecked; read_approvals falls back to
// an empty array to keep that true.
bool holds(const core::Json& list, std::string_view project, std::string_view command) {
    for (const core::Json& item : *list.as_array()) {
        const core::Json* folder = item.get("project");
        const core::Json* text = item.get("command");
        // Folders are compared as paths but commands byte for byte, so one changed character needs
        // a new yes.
        if (folder && text && folder->as_string() && text->as_string() && plat::same_path(folder->as_string()->view(), project) &&
            *text->as_string() == command)
            return true;
    }
    return false;
}

}  // namespace

std::string approvals_file_path(std::string_view settings_dir) {
    return core::path_to_utf8(core::path_from_utf8(settings_dir) / "file-commands.json");
}

bool command_approved(std::string_view settings_dir, std::string_view project, std::string_view command) {
    return holds(read_approvals(settings_dir), project, command);
}

std::expected<void, std::string> approve_command(std::string_view settings_dir, std::string_view project,
                                                 std::string_view command) {
    core::Json list = read_approvals(settings_dir);
    // A pair already listed succeeds without a write, which keeps duplicates out.
    if (holds(list, project, command)) return {};
    core::Json item = core::Json::object();
    item.set("project", core::Json::string(project));
    item.set("command", core::Json::string(command));
    list.push(std::move(item));
    core::Json document = core::Json::object();
    document.set("approved", std::move(list));
    std::string text;
    core::json_write_value(document, 0, text);
    text += '\n';
    return core::write_file_atomic(approvals_file_path(settings_dir), text);
}

}  // namespace services
