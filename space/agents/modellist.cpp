#include "space/agents/modellist.h"

#include <cctype>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "space/agents/models.h"

namespace agents {

namespace {

constexpr std::string_view kModelOption = "--model";
constexpr std::string_view kNextOption = "\n  -";
// Neither settings file nor the models cache is anywhere near this big.
constexpr std::size_t kMostFileBytes = 8u << 20;

bool plain_name(std::string_view piece) {
    if (piece.empty()) return false;
    for (char c : piece) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.';
        if (!ok) return false;
    }
    return true;
}

std::uint32_t upper_code(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the run from
        // U+0139 to U+0148 and from U+0179 on pairs them the other way.
        const bool odd_small = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        if (odd_small ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::optional<core::Json> json_file(const std::string& path) {
    auto text = core::read_file(path, kMostFileBytes);
    if (!text) return std::nullopt;
    return core::json_parse(*text);
}

std::string home_folder() {
    std::optional<std::string> home = plat::env("USERPROFILE");
    if (!home || home->empty()) home = plat::env("HOME");
    return home.value_or("");
}

// The help's standard output; empty when the program does not start or has
// not ended within the limit (it is then killed with everything it started).
std::string help_text(const std::string& program, std::chrono::milliseconds limit) {
    plat::CapturePlan plan;
    plan.program = program;
    plan.args = {"--help"};
    plan.env.emplace_back("NO_COLOR", "1");
    // The help is done when the program is: what it started and left
    // holding the outputs is ended with it.
    plan.output_after_exit = std::chrono::milliseconds(0);
    auto run = plat::run_captured(plan, limit);
    if (!run || run->timed_out) return {};
    return core::valid_utf8(run->output);
}

ModelChoice default_choice(std::string_view tool) {
    return {"", "Default", std::string(tool) + "'s own pick", 0};
}

std::vector<ModelChoice> codex_models() {
    std::vector<ModelChoice> list{default_choice("Codex")};
    const std::optional<std::string> path = models_cache_path();
    if (!path) return list;
    auto text = core::read_file(*path, kMostFileBytes);
    if (!text) return list;
    for (ModelEntry& entry : listed_models_of_text(*text))
        list.push_back({std::move(entry.slug), std::move(entry.display_name), std::move(entry.description),
                        entry.context_window});
    return list;
}

std::vector<ModelChoice> claude_models(const std::string& program, std::chrono::milliseconds limit) {
    std::vector<FoundModel> found;
    if (help_runnable(program))
        for (std::string& name : help_model_names(help_text(program, limit))) found.push_back({std::move(name), false});
    const std::string home = home_folder();
    if (!home.empty()) {
        const std::string settings =
            core::path_to_utf8(core::path_from_utf8(home) / ".claude" / "settings.json");
        if (std::optional<core::Json> root = json_file(settings)) {
            const core::Json* model = root->get("model");
            const core::JsonText* name = model ? model->as_string() : nullptr;
            bool known = false;
            if (name)
                for (const FoundModel& f : found) known = known || f.name == *name;
            if (name && !name->empty() && !known) found.push_back({std::string(*name), true});
        }
    }
    std::vector<ModelMenuEntry> entries;
    model_menu_entries(found, entries);
    std::vector<ModelChoice> list{default_choice("Claude")};
    for (ModelMenuEntry& entry : entries)
        list.push_back({std::move(entry.name), std::move(entry.label), std::move(entry.description), 0});
    return list;
}

}  // namespace

std::vector<std::string> help_model_names(std::string_view help) {
    std::vector<std::string> names;
    const std::size_t start = help.find(kModelOption);
    if (start == std::string_view::npos) return names;
    std::string_view stretch = help.substr(start);
    if (const std::size_t next = stretch.find(kNextOption); next != std::string_view::npos)
        stretch = stretch.substr(0, next);
    // The quoted words are every second piece between quotes, beginning
    // after the first; an unclosed last one counts too.
    std::size_t at = stretch.find('\'');
    while (at != std::string_view::npos) {
        const std::size_t close = stretch.find('\'', at + 1);
        const std::string_view piece =
            stretch.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
        bool seen = false;
        for (const std::string& name : names) seen = seen || name == piece;
        if (plain_name(piece) && !seen) names.emplace_back(piece);
        if (close == std::string_view::npos) break;
        at = stretch.find('\'', close + 1);
    }
    return names;
}

std::string upper_first(std::string_view name) {
    if (name.empty()) return {};
    const core::DecodedChar first = core::decode_utf8(name, 0);
    std::string out;
    if (first.code == 0xDF)
        out = "SS";  // the one letter here whose capital is two letters
    else
        core::append_utf8(out, upper_code(first.code));
    if (first.code == core::replacement_char && first.length == 1 && std::uint8_t(name[0]) >= 0x80)
        out = std::string(name.substr(0, 1));  // a broken byte stays as it was
    out.append(name.substr(first.length));
    return out;
}

void model_menu_entries(std::span<const FoundModel> names, std::vector<ModelMenuEntry>& entries) {
    for (const FoundModel& found : names) {
        ModelMenuEntry entry;
        entry.name = found.name;
        if (found.name.find('-') == std::string::npos) {
            entry.label = upper_first(found.name);
            entry.description = "The latest of this model";
        } else {
            entry.label = found.name;
            entry.description = found.from_settings ? "Pinned in your Claude settings" : "This exact model version";
        }
        entries.push_back(std::move(entry));
    }
}

bool help_runnable(std::string_view program) { return !plat::batch_path_unsafe(program); }

AgentModels list_agent_models(const std::optional<std::string>& claude, const std::optional<std::string>& codex,
                              std::chrono::milliseconds help_limit) {
    AgentModels models;
    if (claude) models.claude = claude_models(*claude, help_limit);
    if (codex) models.codex = codex_models();
    models.listed = true;
    return models;
}

bool model_name_usable(std::string_view id) {
    if (id.empty() || id.size() > kLongestModelName || id.front() == '-') return false;
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':' && c != '/')
            return false;
    return true;
}

}  // namespace agents
