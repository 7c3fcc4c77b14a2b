/*
 * Carries out a set-up job step by step: run_setup walks the list, and run_step either hands a
 * command to the caller's runner or does the file work here. The steps pass nothing to one another
 * in memory; they share the staging and package paths, which are worked out again from the job's
 * folder, so a resumed run finds what an earlier one left on disk. Undoing rests on two records:
 * the mark file inside the staging folder, and the entry names the project folder held beforehand.
 * A plain failure leaves everything in place for a retry, while a cancellation undoes the set-up
 * before returning.
 */
#include "space/git/setup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/names.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/utf8.h"
#include "plat/listing.h"
#include "space/git/folders.h"
#include "space/git/setupsave.h"

namespace git {

namespace fs = std::filesystem;

namespace {

// A path with a trailing separator has an empty filename, so the name comes from its parent:
// "/work/shop/" gives "shop". A root such as "/" has no name at either level and gives "app". The
// result is never empty, "." or "..", because the staging folder's name is built from it.
std::string folder_name_or_app(const fs::path& folder) {
    fs::path name = folder.filename();
    if (name.empty() || name == "." || name == "..") name = folder.parent_path().filename();
    std::string text = core::valid_utf8(core::path_to_utf8(name));
    return text.empty() || text == "." || text == ".." ? "app" : text;
}

// A folder that already exists is a success, since create_directories sets no error for one;
// callers that care whose folder it is must check before calling.
std::expected<void, std::string> make_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(error.message());
    return {};
}

// Left in a staging folder the set-up made, so that an undo never removes
// a folder of that name the user had before.
constexpr std::string_view kStagingMark = ".tessaloo-setup";

// The status is read without following links, so a link to a folder doesn't count, and neither
// does a missing path. The undo relies on this before it deletes anything.
bool is_real_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

bool made_by_setup(const fs::path& staging) {
    std::error_code error;
    return is_real_folder(staging) && fs::is_regular_file(fs::symlink_status(staging / kStagingMark, error));
}

// Makes the staging folder with its mark, or takes one an earlier attempt
// of a set-up made; a folder of that name that is not one is left alone.
std::expected<void, std::string> make_staging_folder(const fs::path& staging) {
    std::error_code error;
    // Checked without following links, so even a link whose target is gone counts as something
    // already there.
    if (fs::exists(fs::symlink_status(staging, error))) {
        if (made_by_setup(staging)) return {};
        return std::unexpected(core::path_to_utf8(staging) + " is there already and this set-up didn't make it.");
    }
    if (auto made = make_folder(staging); !made) return made;
    return core::write_file_atomic(core::path_to_utf8(staging / kStagingMark), "", core::NewFileAccess::usual);
}

// Why the project folder must not be set up: it is there but its entries
// cannot be listed, so nothing could tell its own entries from the set-up's.
std::optional<std::string> unreadable_target(const std::string& folder) {
    // Tells three cases apart: nothing at the path is fine, a status that can't be read is refused
    // with the system's reason, and anything else must prove that it can be listed.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(core::path_from_utf8(folder), error);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (status.type() == fs::file_type::none) return folder + " can't be read: " + error.message();
    auto listed = plat::read_folder(folder);
    if (listed) return std::nullopt;
    return folder + " can't be read: " + listed.error();
}

// The names a new set-up's folder holds now, when it is there already
// although the job says the folder is the set-up's own: an undo then keeps them.
std::optional<std::vector<std::string>> names_there_now(const std::string& folder) {
    // An empty folder gives an empty list, not nothing, and undo_setup treats the two differently:
    // with an empty list it clears the folder but keeps the folder itself, with nothing it removes
    // the folder too.
    auto listed = plat::read_folder(folder);
    if (!listed) return std::nullopt;
    std::vector<std::string> names;
    for (const plat::FolderEntry& entry : *listed) names.push_back(entry.name);
    return names;
}

std::expected<void, std::string> write_text(const fs::path& file, std::string_view text) {
    auto written = core::write_file_atomic(core::path_to_utf8(file), text);
    if (!written) return std::unexpected(written.error());
    return {};
}

// A project's own file, made as the user's other files are (the system's
// usual permissions), replacing an older one whole: a link at its name is
// replaced, never written through.
std::expected<void, std::string> write_project_file(const fs::path& file, std::string_view text) {
    return core::write_file_atomic(core::path_to_utf8(file), text, core::NewFileAccess::usual);
}

// A missing file counts as empty; one that is there but cannot be read is
// an error, so that it is never rewritten from nothing.
std::expected<std::string, std::string> read_text_or_empty(const fs::path& file) {
    auto text = core::read_file(core::path_to_utf8(file));
    if (text) return *text;
    if (text.error().missing) return std::string();
    return std::unexpected(core::path_to_utf8(file.filename()) + " can't be read: " + text.error().message);
}

bool has_trimmed_line(std::string_view text, std::string_view wanted) {
    std::size_t start = 0;
    // The bound includes text.size(), so empty text and the part after a final line feed are each
    // looked at as one empty line. For "a\n" the starts are 0 and 2; then end is 2, start becomes
    // 3 and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (core::trim_white_space(text.substr(start, end - start)) == wanted) return true;
        start = end + 1;
    }
    return false;
}

// Does nothing, successfully, when the plan has no scripts or the folder has no package.json. A
// script name that is already present keeps its command, so running this twice changes nothing
// more. A "scripts" member that isn't an object is left as it is.
std::expected<void, std::string> add_package_scripts(const SetupPlan& plan, const fs::path& folder) {
    const fs::path file = folder / "package.json";
    std::error_code error;
    if (plan.package_scripts.empty() || !fs::exists(file, error)) return {};
    auto text = core::read_file(core::path_to_utf8(file));
    std::optional<core::Json> value = text ? core::json_parse(*text) : std::nullopt;
    if (!value) return std::unexpected("package.json isn't valid JSON");
    if (value->is_object()) {
        core::Json* scripts = core::json_entry_or_insert(*value, "scripts", core::Json::object());
        if (scripts && scripts->is_object())
            for (const NamedCommand& script : plan.package_scripts)
                if (!scripts->get(script.name)) scripts->set(script.name, core::Json::string(script.command));
    }
    return write_project_file(file, core::json_to_text(*value) + "\n");
}

std::expected<void, std::string> move_into_project(const fs::path& package, const fs::path& project,
                                                   const fs::path& staging) {
    // All names are gathered before the first rename, so the folder isn't changed while it is
    // being listed.
    std::error_code error;
    std::vector<std::string> names;
    // A repository a scaffolder made stays behind and goes with the staging folder.
    FolderEntries listing(core::path_to_utf8(package));
    // The listing only tells that it failed, so the folder is read a second time to get a reason
    // to show.
    if (!listing.listed()) {
        auto reason = plat::read_folder(core::path_to_utf8(package));
        return std::unexpected(reason ? std::string("it can't be listed") : reason.error());
    }
    while (auto entry = entries_except_git(listing)) names.push_back(entry->name);
    // Every name is checked before any is moved, so a clash leaves both folders as they were. The
    // check doesn't follow links: a dangling link in the project also blocks its name.
    for (const std::string& name : names) {
        std::error_code exists_error;
        if (fs::exists(fs::symlink_status(project / core::path_from_utf8(name), exists_error)))
            return std::unexpected(name + " is already in the project's folder.");
    }
    for (const std::string& name : names) {
        // If a rename fails, the entries before it are already in the project. A retry lists only
        // what is still in the package folder, so those earlier entries don't clash with
        // themselves.
        fs::rename(package / core::path_from_utf8(name), project / core::path_from_utf8(name), error);
        if (error) return std::unexpected("Couldn't move " + name + ": " + error.message());
    }
    // Comes last because the package folder lies inside the staging folder: removing it sooner
    // would delete entries not yet moved.
    fs::remove_all(staging, error);
    if (error) return std::unexpected(error.message());
    return {};
}

// The kinds depend on one another through the disk: AddTools, WriteFiles and MoveIn work on the
// package folder that MakeApp creates, and MoveIn needs the project folder to exist. The order of
// job.steps has to respect this, as nothing here checks it.
std::expected<void, std::string> run_step(const SetupJob& job, const SetupStep& step,
                                          const SetupCommandRunner& runner, const SetupCancel& cancel,
                                          const SetupProgressSink& progress) {
    const fs::path project = core::path_from_utf8(job.folder);
    const fs::path staging = core::path_from_utf8(setup_staging_folder(job.folder));
    const fs::path package = core::path_from_utf8(setup_package_folder(job.folder));
    const SetupLogSink log = [&](std::uint8_t level, std::string_view line) {
        progress(SetupLogLine{std::string(line), level});
    };
    auto run_in = [&](const fs::path& folder) { return runner(step.command, core::path_to_utf8(folder), log, cancel); };
    std::error_code error;
    switch (step.kind) {
        case StepKind::MakeFolder:
            return make_project_folder(job.folder, job.track_with_git);
        case StepKind::InstallTool:
            // MakeApp makes the same call, so either kind can come first; the second call finds
            // the mark and accepts the folder.
            if (auto made = make_staging_folder(staging); !made) return made;
            return run_in(staging);
        case StepKind::MakeApp:
            if (auto made = make_staging_folder(staging); !made) return made;
            // Only the package folder is cleared, so whatever InstallTool put elsewhere in the
            // staging folder survives a repeated MakeApp.
            fs::remove_all(package, error);  // what an earlier attempt left
            if (auto made = make_folder(package); !made) return made;
            return run_in(package);
        case StepKind::AddTools:
            return run_in(package);
        case StepKind::WriteFiles:
            return write_scaffold_files(job.plan, core::path_to_utf8(package));
        case StepKind::MoveIn:
            return move_into_project(package, project, staging);
        case StepKind::SaveAnswers:
            if (auto saved = save_setup_answers(job.folder, job.answers, job.record_platforms); !saved)
                return std::unexpected("Couldn't write project.json: " + saved.error());
            return {};
    }
    return {};
}

// A null flag is allowed and means that the run can't be cancelled this way.
bool is_set(const SetupCancel& cancel) { return cancel && cancel->load(); }

}  // namespace

// "/work/shop" and "/work/shop/" both give "/work/.shop.setup". A bare relative name has no parent
// to use, so "shop" gives "shop/.shop.setup", inside the project folder; undo_setup accepts that
// place as well.
std::string setup_staging_folder(std::string_view project_folder) {
    const fs::path folder = core::path_from_utf8(project_folder);
    fs::path parent = folder.parent_path();
    if (folder.filename().empty()) parent = parent.parent_path();  // a trailing separator
    const fs::path name = core::path_from_utf8("." + folder_name_or_app(folder) + ".setup");
    return core::path_to_utf8(parent.empty() ? folder / name : parent / name);
}

std::string setup_package_folder(std::string_view project_folder) {
    const fs::path folder = core::path_from_utf8(project_folder);
    return core::path_to_utf8(core::path_from_utf8(setup_staging_folder(project_folder)) /
                              core::path_from_utf8(package_name(folder_name_or_app(folder))));
}

SetupResult run_setup(const SetupJob& given, const SetupCommandRunner& runner, const SetupCancel& cancel,
                      const SetupProgressSink& progress) {
    // Also covers an empty step list: there is nothing to run, so the set-up counts as done.
    if (given.first_step >= given.steps.size()) return SetupDone{};
    // Refused before any step has run, so nothing is undone, and the same step is reported for a
    // retry.
    if (auto refused = unreadable_target(given.folder)) {
        progress(SetupLogLine{*refused, kLogError});
        return SetupFailed{*refused, given.first_step, false, given.names_before};
    }
    SetupJob job = given;
    // Taken only when starting from the first step. On a resumed run the folder may already hold
    // entries the set-up made, and recording those as the user's would make an undo keep them.
    if (!job.names_before && job.first_step == 0) job.names_before = names_there_now(job.folder);
    for (std::size_t index = job.first_step; index < job.steps.size(); ++index) {
        // Catches a flag set while the previous step was succeeding. After the last step it isn't
        // looked at again, so a cancellation that arrives then still ends as done.
        if (is_set(cancel)) {
            undo_setup(job);
            return SetupFailed{std::string(kCancelled), index, true, job.names_before};
        }
        const SetupStep& step = job.steps[index];
        progress(StepStarted{index});
        if (!step.command.empty()) progress(SetupLogLine{"$ " + step.command, kLogCommand});
        auto done = run_step(job, step, runner, cancel, progress);
        if (done) continue;
        // A step counts as cancelled if the runner returned kCancelled or if the flag is set,
        // whatever message the step gave: a command that was stopped may report some other error.
        // Any other failure skips the undo, and its index can serve as first_step for a resume.
        if (done.error() != kCancelled && !is_set(cancel)) {
            progress(SetupLogLine{done.error(), kLogError});
            return SetupFailed{done.error(), index, false, job.names_before};
        }
        undo_setup(job);
        return SetupFailed{std::string(kCancelled), index, true, job.names_before};
    }
    return SetupDone{};
}

// Can be repeated after a failure: the files kept if present aren't overwritten, the rest are
// written whole again, and the lines added to .gitignore and pyproject.toml are added only when
// absent.
std::expected<void, std::string> write_scaffold_files(const SetupPlan& plan, std::string_view folder) {
    const fs::path root = core::path_from_utf8(folder);
    bool health_test = false, main_py = false;
    for (const PlanFile& file : plan.files) {
        health_test = health_test || file.path == "tests/test_health.py";
        main_py = main_py || file.path == "main.py";
        const fs::path target = root / core::path_from_utf8(file.path);
        // These may hold the user's or the scaffolder's own text, so the plan's version is used
        // only when none exists.
        const bool kept_if_there =
            file.path == ".env" || file.path == "CLAUDE.md" || file.path == "AGENTS.md" || file.path == ".env.example";
        std::error_code error;
        if (kept_if_there && fs::exists(target, error)) continue;
        if (auto written = write_project_file(target, file.content); !written) return written;
    }
    // Read after the plan's files are written, so a .gitignore from the plan is extended rather
    // than lost. Without a final line feed, "node_modules" becomes "node_modules\n.env\n"; the
    // added break keeps the two names from joining into one pattern.
    auto ignore = read_text_or_empty(root / ".gitignore");
    if (!ignore) return std::unexpected(ignore.error());
    if (!has_trimmed_line(*ignore, ".env")) {
        std::string text = *ignore;
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (auto written = write_project_file(root / ".gitignore", text + ".env\n"); !written) return written;
    }
    // With pythonpath set to ".", pytest puts the project's root on the import path, so a test
    // under tests/ can import main.py. An existing pytest section is left alone, whatever it says.
    if (health_test && main_py) {
        auto project = read_text_or_empty(root / "pyproject.toml");
        if (!project) return std::unexpected(project.error());
        if (project->find("[tool.pytest.ini_options]") == std::string::npos) {
            auto written = write_project_file(root / "pyproject.toml",
                                              *project + "\n[tool.pytest.ini_options]\npythonpath = [\".\"]\n");
            if (!written) return written;
        }
    }
    // Runs last so that it sees package.json whether the scaffolder or the plan wrote it.
    return add_package_scripts(plan, root);
}

std::expected<void, std::string> write_setup_member(std::string_view project_folder, const core::Json& value) {
    const fs::path file = core::path_from_utf8(project_folder) / ".tessaloo" / "project.json";
    auto text = core::read_project_file(project_folder, core::path_to_utf8(file));
    // A file that is there but cannot be read or parsed keeps what it holds.
    if (!text && !text.error().missing) return std::unexpected("it can't be read: " + text.error().message);
    std::optional<core::Json> project = text ? core::json_parse(*text) : core::Json::object();
    if (!project) return std::unexpected(std::string("it isn't valid JSON"));
    // Valid JSON that isn't an object, such as an array, has no members to keep and is replaced by
    // a new object.
    if (!project->is_object()) project = core::Json::object();
    project->set("setup", value);
    return write_text(file, core::json_to_text(*project) + "\n");
}

void undo_setup(const SetupJob& job) {
    std::error_code error;
    const fs::path project = core::path_from_utf8(job.folder);
    const fs::path staging = core::path_from_utf8(setup_staging_folder(job.folder));
    // Only the staging folder beside the project that a set-up made goes.
    const fs::path beside = project.lexically_normal().parent_path();
    // Both conditions must hold: the mark shows that a set-up made the folder, and its parent must
    // be the folder beside the project or, for a bare relative name, the project itself.
    if (made_by_setup(staging) && (staging.parent_path() == beside || staging.parent_path() == project))
        fs::remove_all(staging, error);
    // A folder this set-up made is a real folder it can list; anything
    // else at that path (a file, a link, a folder it may not read) was there before.
    if (!is_real_folder(project) || !plat::read_folder(job.folder)) return;
    // No recorded names means that the project folder is the set-up's own, so it goes with
    // everything in it. Callers must therefore pass on the names a failed run returned.
    if (!job.names_before) {
        fs::remove_all(project, error);
        return;
    }
    // Paths are collected first and removed afterwards, so the directory isn't altered under the
    // iterator.
    std::vector<fs::path> made;
    for (fs::directory_iterator it(project, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = core::path_to_utf8(it->path().filename());
        // Only top-level names are compared. If the folder held "notes.txt" and now holds
        // "notes.txt", ".git" and "src", the last two go; changes inside an entry that was there
        // before stay.
        if (std::find(job.names_before->begin(), job.names_before->end(), name) == job.names_before->end())
            made.push_back(it->path());
    }
    for (const fs::path& path : made) {
        std::error_code ignored;
        // A link to a folder isn't a directory by this check, so it takes the plain remove, which
        // deletes the link and not its target. Errors are per entry, so one that can't be removed
        // doesn't stop the others.
        if (fs::is_directory(fs::symlink_status(path, ignored)))
            fs::remove_all(path, ignored);
        else
            fs::remove(path, ignored);
    }
}

}  // namespace git
