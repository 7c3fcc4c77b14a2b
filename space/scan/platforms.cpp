/*
 * Reads and writes the platform choices in a project's settings file. Reading is lenient: what
 * cannot be understood is dropped and the defaults stay. Saving is strict, because it rewrites the
 * whole file: it parses the present content, replaces two members of that tree and writes the tree
 * back, and it stops with an error when the content cannot be taken over.
 */
#include "space/scan/platforms.h"

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/toml.h"
#include "space/scan/words.h"

namespace scan {

namespace {

using core::Json;

std::string not_saved(std::string_view reason) {
    return "project.json could not be read (" + std::string(reason) + "); the platform choice was not saved";
}

}  // namespace

std::string project_settings_path(std::string_view project_folder) {
    return core::path_to_utf8(core::path_from_utf8(project_folder) / ".tessaloo" / "project.json");
}

// Members are judged one by one, so an unknown platform word or a value of the wrong type loses
// just that entry. The whole-project choice goes in first with an empty folder.
ProjectSettings project_settings_from_text(std::string_view text) {
    ProjectSettings settings;
    if (!core::is_utf8(text)) return settings;
    auto root = core::json_parse(text);
    if (!root || !root->is_object()) return settings;
    if (const Json* platform = root->get("platform"); platform && platform->as_string())
        if (auto word = platform_from_word(*platform->as_string())) settings.platforms.push_back({"", *word});
    if (const Json* platforms = root->get("platforms"); platforms && platforms->as_object())
        for (const auto& member : *platforms->as_object()) {
            // An empty key would read as the whole project's choice, which has its own member.
            if (member.key.empty() || !member.value.as_string()) continue;
            if (auto word = platform_from_word(*member.value.as_string()))
                settings.platforms.push_back({member.key.str(), *word});
        }
    // `skipped` has to be the boolean true; another value leaves the set-up as not skipped.
    if (const Json* setup = root->get("setup"); setup && setup->is_object())
        if (const Json* skipped = setup->get("skipped")) settings.setup_skipped = skipped->as_bool() == true;
    return settings;
}

ProjectSettings read_project_settings(std::string_view project_folder) {
    auto text = core::read_project_file(project_folder, project_settings_path(project_folder));
    if (!text) return {};
    return project_settings_from_text(*text);
}

std::expected<void, std::string> save_platforms(std::string_view project_folder,
                                                const std::vector<PlatformChoice>& platforms) {
    const std::string path = project_settings_path(project_folder);
    Json root = Json::object();
    auto text = core::read_project_file(project_folder, path);
    if (text) {
        if (!core::is_utf8(*text)) return std::unexpected(not_saved("it is not UTF-8 text"));
        auto parsed = core::json_parse(*text);
        if (!parsed) return std::unexpected(not_saved("it is not valid JSON"));
        if (!parsed->is_object()) return std::unexpected(not_saved("it does not hold a JSON object"));
        root = std::move(*parsed);
    } else if (!text.error().missing || text.error().outside_project) {
        // A file that is there but cannot be read, or that lies outside the project, must not be
        // replaced by an almost empty one. A file that is merely missing goes on with the empty
        // object.
        return std::unexpected(not_saved(text.error().message));
    }
    Json whole = Json::null();
    Json named = Json::object();
    for (const auto& choice : platforms) {
        // An Unknown choice is left out of the file. Recording Unknown through
        // with_platform_choice and saving therefore clears an app's choice, since "platforms" is
        // rebuilt from nothing.
        if (choice.platform == Platform::Unknown) continue;
        const Json word = Json::string(platform_word(choice.platform));
        if (choice.dir.empty()) {
            if (whole.is_null()) whole = word;
        } else {
            named.set(choice.dir, word);
        }
    }
    root.set("platform", std::move(whole));
    root.set("platforms", std::move(named));
    std::string out;
    core::json_write_value(root, 0, out);
    out += "\n";
    if (auto written = core::write_file_atomic(path, out); !written) return std::unexpected(path + ": " + written.error());
    return {};
}

std::vector<PlatformChoice> with_platform_choice(std::vector<PlatformChoice> choices, const PlatformChoice& choice) {
    for (PlatformChoice& c : choices)
        if (c.dir == choice.dir) {
            c.platform = choice.platform;
            return choices;
        }
    choices.push_back(choice);
    return choices;
}

}  // namespace scan
