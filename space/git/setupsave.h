#pragma once
// A new project's set-up answers kept in its .tessaloo/project.json: the
// "setup" member, and the project's platform as the plan reads it.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "space/git/setupplan.h"

namespace git {

// Records the project's platforms in its project.json; the project scan
// owns that record, so the App hands its writer in.
using PlatformRecorder =
    std::function<std::expected<void, std::string>(std::string_view project_folder, const std::vector<PlatformKind>&)>;

// The answers as project.json's "setup" object: one member a question, an
// array of keys for the multiple question, else its first key ("" for none).
core::Json setup_answers_json(const SetupAnswers& answers);

// Records the platform the answers make (when they make one and a recorder
// is given), then stores the answers as "setup"; the first error is the result
// and nothing after it is written.
std::expected<void, std::string> save_setup_answers(std::string_view project_folder, const SetupAnswers& answers,
                                                    const PlatformRecorder& record_platforms);

// Stores "setup" as {"platform": "not-sure", "skipped": true}: the user left
// the folder as it is, and it is not asked about again.
std::expected<void, std::string> save_setup_skipped(std::string_view project_folder);

}  // namespace git
