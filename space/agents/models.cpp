#include "space/agents/models.h"

#include <charconv>

#include "core/path.h"
#include "plat/paths.h"

namespace agents {

namespace {

const core::JsonText* string_member(const core::Json& object, std::string_view key) {
    const core::Json* value = object.get(key);
    return value ? value->as_string() : nullptr;
}

std::uint32_t context_window_of(const core::Json* value) {
    std::optional<std::string_view> text = value ? value->as_number_text() : std::nullopt;
    if (!text) return 0;
    std::string_view digits = *text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return 0;
    std::uint32_t window = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), window);
    return error == std::errc() && end == digits.data() + digits.size() ? window : 0;
}

}  // namespace

std::optional<ModelEntry> read_model_entry(const core::Json& value) {
    const core::JsonText* slug = string_member(value, "slug");
    if (!slug) return std::nullopt;
    ModelEntry entry;
    entry.slug = *slug;
    const core::JsonText* display = string_member(value, "display_name");
    entry.display_name = display ? *display : *slug;
    const core::JsonText* description = string_member(value, "description");
    if (description) entry.description = *description;
    entry.context_window = context_window_of(value.get("context_window"));
    return entry;
}

std::optional<ModelEntry> listed_models(const core::Json& value) {
    const core::JsonText* visibility = string_member(value, "visibility");
    if (!visibility || *visibility != "list") return std::nullopt;
    return read_model_entry(value);
}

std::optional<std::string> models_cache_path() {
    std::optional<std::string> folder = plat::env("CODEX_HOME");
    if (!folder || folder->empty()) {
        std::optional<std::string> home = plat::env("USERPROFILE");
        if (!home || home->empty()) home = plat::env("HOME");
        if (!home || home->empty()) return std::nullopt;
        folder = core::path_to_utf8(core::path_from_utf8(*home) / ".codex");
    }
    return core::path_to_utf8(core::path_from_utf8(*folder) / "models_cache.json");
}

std::vector<ModelEntry> listed_models_of_text(std::string_view text) {
    std::vector<ModelEntry> models;
    std::optional<core::Json> document = core::json_parse(text);
    const core::Json* list = document ? document->get("models") : nullptr;
    const core::JsonArray* items = list ? list->as_array() : nullptr;
    if (!items) return models;
    for (const core::Json& item : *items) {
        if (auto entry = listed_models(item)) models.push_back(std::move(*entry));
    }
    return models;
}

}  // namespace agents
