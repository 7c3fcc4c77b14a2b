#pragma once
// The models the Codex CLI offers, read from its models cache file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace agents {

struct ModelEntry {
    std::string slug;
    std::string display_name;  // the slug when the entry names none
    std::string description;
    std::uint32_t context_window = 0;  // 0 when unknown
};

// Nothing unless `value` is an object with a string "slug".
std::optional<ModelEntry> read_model_entry(const core::Json& value);
// An element of the cache's "models" array, kept only when its
// "visibility" is exactly "list". The JSON reader keeps one value per key,
// so a repeated key is judged by the value it kept.
std::optional<ModelEntry> listed_models(const core::Json& value);

// models_cache.json in CODEX_HOME, else in .codex of the home folder
// (USERPROFILE, else HOME); nothing when none of them is set.
std::optional<std::string> models_cache_path();
// The listed models of the cache text, in file order; a text that is not a
// cache gives none.
std::vector<ModelEntry> listed_models_of_text(std::string_view text);

}  // namespace agents
