#pragma once
// Whether a changed file of the open project calls for a new project scan
// (rescan) and for a new code-map build (remap), judged by its path alone.

#include <string_view>

namespace scan {

struct ChangeRelevance {
    bool rescan = false;
    bool remap = false;
    friend bool operator==(const ChangeRelevance&, const ChangeRelevance&) = default;
};

// `path` is relative to the project folder, with "/" or "\" between names.
ChangeRelevance change_relevance(std::string_view path);

// A committed environment template (".env.example", "api.env.example"), not
// a project's own ".env" settings.
bool is_env_template(std::string_view file_name);

}  // namespace scan
