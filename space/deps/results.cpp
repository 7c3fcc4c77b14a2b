/*
 * Keeps a licence report attached while the dependency list under it is replaced, and turns the
 * results of dependency jobs into toasts. The two list functions change the optional the caller
 * passes in, and a report is held only inside a list. The toast functions keep no state: their
 * text and level follow from the arguments alone.
 */
#include "space/deps/results.h"

namespace deps {

void replace_dependency_list(std::optional<DependencyList>& stored, std::optional<DependencyList> fresh) {
    // The old report is carried over only when the new list brings none of its own. It can be
    // moved out because stored is overwritten next; an empty fresh clears list and report
    // together.
    if (stored && stored->licences && fresh && !fresh->licences) fresh->licences = std::move(stored->licences);
    stored = std::move(fresh);
}

bool apply_licence_report(std::optional<DependencyList>& stored, LicenceReport report) {
    if (!stored) return false;
    stored->licences = std::move(report);
    return true;
}

std::optional<core::Toast> dependency_check_toast(const std::expected<CheckSummary, std::string>& outcome) {
    if (!outcome) return core::Toast{"The dependencies were not checked", outcome.error(), core::ToastLevel::Error};
    std::vector<std::string> notes;
    if (outcome->unanswered > 0)
        notes.push_back(std::to_string(outcome->unanswered) + " of the packages got no answer from their registry");
    if (!outcome->vulnerabilities_answered)
        notes.push_back(std::string(vulnerability_service) + " did not answer, so vulnerabilities were not checked");
    if (notes.empty()) return std::nullopt;
    std::string detail;
    // With 3 unanswered packages and no vulnerability answer, both notes are joined by "; " and
    // end in one full stop.
    for (const auto& note : notes) detail += (detail.empty() ? "" : "; ") + note;
    return core::Toast{"Checked, in part", detail + ".", core::ToastLevel::Warning};
}

core::Toast update_finished_toast(UpdateJob job, UpdateOutcome outcome, const std::string& package) {
    const bool good = outcome == UpdateOutcome::Succeeded;
    switch (job) {
    case UpdateJob::Install:
        if (good) return {package + " installed", "The project is read again.", core::ToastLevel::Success};
        return {package + " was not installed", "Its log says why.", core::ToastLevel::Error};
    case UpdateJob::Rollback:
        // Tested before good, since this outcome would otherwise fall through to the "not rolled
        // back" error although the files were restored.
        if (outcome == UpdateOutcome::FilesBackReinstallFailed)
            return {package + "'s files are back",
                    "Installing them again failed: its log in the Dependencies modal says why.",
                    core::ToastLevel::Warning};
        if (good)
            return {package + " rolled back", "Its files and packages are as before the update.",
                    core::ToastLevel::Success};
        return {package + " was not rolled back", "Its log in the Dependencies modal says why.",
                core::ToastLevel::Error};
    case UpdateJob::Update:
        if (good)
            return {package + " updated", "Rollback puts its files back if something breaks.", core::ToastLevel::Success};
        return {"The update of " + package + " failed",
                "Its log in the Dependencies modal says why. Rollback puts its files back.", core::ToastLevel::Error};
    }
    return {};
}

}  // namespace deps
