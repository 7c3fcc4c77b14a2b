/*
 * Turns the wizard's answers into JSON and stores them as the project's "setup" member. A normal
 * save rebuilds the plan to get the platform, records that first and writes the answers last; a
 * skipped set-up goes straight to the same writer with a fixed object.
 */
#include "space/git/setupsave.h"

#include "space/git/setup.h"

namespace git {

core::Json setup_answers_json(const SetupAnswers& answers) {
    core::Json object = core::Json::object();
    for (const AnswerEntry& answer : answers) {
        const StackQuestion* question = stack_question(answer.question);
        // An answer whose question is not known takes the single-key form too, so keys after its
        // first are dropped.
        if (question && question->multiple) {
            core::Json keys = core::Json::array();
            for (const std::string& key : answer.keys) keys.push(core::Json::string(key));
            object.set(answer.question, std::move(keys));
        } else {
            object.set(answer.question, core::Json::string(answer.keys.empty() ? "" : answer.keys.front()));
        }
    }
    return object;
}

std::expected<void, std::string> save_setup_answers(std::string_view project_folder, const SetupAnswers& answers,
                                                    const PlatformRecorder& record_platforms) {
    // The platform needs no project name; the plan's other parts are not used.
    const std::optional<PlatformKind> platform = build_setup_plan(answers, "app").platform;
    // An empty recorder or a plan without a platform skips the recording, and the answers are
    // still written.
    if (platform && record_platforms)
        if (auto recorded = record_platforms(project_folder, {*platform}); !recorded) return recorded;
    return write_setup_member(project_folder, setup_answers_json(answers));
}

std::expected<void, std::string> save_setup_skipped(std::string_view project_folder) {
    core::Json skipped = core::Json::object();
    skipped.set("platform", core::Json::string("not-sure"));
    skipped.set("skipped", core::Json::boolean(true));
    return write_setup_member(project_folder, skipped);
}

}  // namespace git
