#include "space/git/folders.h"

#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/piped.h"
#include "plat/search_path.h"

namespace git {

namespace fs = std::filesystem;

namespace {

bool exists_at(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status);
}

std::string read_all(const plat::Stream& stream) {
    std::string text;
    char buffer[4096];
    while (true) {
        auto got = plat::read_stream(stream, buffer, sizeof buffer);
        if (!got || *got == 0) break;
        text.append(buffer, *got);
    }
    return text;
}

}  // namespace

NewProjectForm free_project_folder(std::string_view parent) {
    NewProjectForm form;
    if (parent.empty()) return form;
    const fs::path base = core::path_from_utf8(parent);
    std::string name(kProjectBaseName);
    for (int number = 1; number <= kProjectNameTries; ++number) {
        std::string candidate(kProjectBaseName);
        if (number > 1) candidate += "-" + std::to_string(number);
        if (!exists_at(base / core::path_from_utf8(candidate))) {
            name = candidate;
            break;
        }
    }
    form.folder = core::path_to_utf8(base / core::path_from_utf8(name));
    return form;
}

std::expected<void, std::string> make_project_folder(std::string_view folder, bool track_changes) {
    const fs::path path = core::path_from_utf8(folder);
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return std::unexpected("Couldn't make " + std::string(folder) + ": " + error.message());
    if (!track_changes || exists_at(path / ".git")) return {};

    auto program = plat::find_program_on_path("git");
    if (!program) return std::unexpected(std::string("git didn't start: git isn't on PATH"));
    plat::PipedLaunch launch;
    launch.program = *program;
    launch.args = {"-C", std::string(folder), "init", "-q"};
    auto child = plat::start_piped(launch);
    if (!child) return std::unexpected("git didn't start: " + child.error().message);
    child->input.close();
    std::string message = read_all(child->error);
    (void)read_all(child->output);
    auto code = child->process.wait();
    if (!code) return std::unexpected("git didn't start: " + code.error().message);
    if (*code != 0) return std::unexpected("git init failed: " + std::string(core::trim(core::valid_utf8(message))));
    return {};
}

FolderEntries::FolderEntries(std::string_view folder) : entries_(plat::list_folder(folder)) {
    listed_ = entries_.has_value();
}

std::optional<plat::FolderEntry> FolderEntries::next() {
    while (entries_ && at_ < entries_->size()) {
        plat::FolderEntry& entry = (*entries_)[at_++];
        if (entry.name == ".git" || !entry.name_valid) continue;
        return std::move(entry);
    }
    entries_.reset();  // the listing is released at its end
    return std::nullopt;
}

}  // namespace git
