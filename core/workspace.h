#pragma once
// A project's workspace record, kept in <folder>/.tessaloo/workspace.json:
// its display name, its canvas sessions, the active session, the pulse
// panel and the workspace note. Layout files are the same JSON saved
// anywhere with the project folder named in them.
//
// Reading never fails on content: every bad value falls back to its
// default and unknown keys are kept. A file that is not JSON is moved aside
// under a "workspace.broken" name and never deleted; one with text that is
// not UTF-8 or members of the wrong types is copied there first. A file that
// cannot be read (or is too large to) is left alone and the workspace is not
// saved over it.

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "core/json.h"

namespace core {

struct WorkspaceNote {
    std::string text;    // never empty
    std::string styles;  // the rich-text saved form, possibly empty
    ExtraKeys extra;
    float size = 0.0f;
    float line = 1.0f;
};

struct Workspace {
    std::string folder;  // the project folder (UTF-8 path)
    std::string name;
    std::vector<WorkspaceSession> sessions;  // never empty
    ExtraKeys pulse_extra;
    float pulse_width = default_pulse_width;
    bool pulse_folded = false;
    ExtraKeys extra;
    std::optional<WorkspaceNote> note;
    std::uint64_t version = current_version;
    std::size_t active_session = 0;  // < sessions.size()

    static constexpr float default_pulse_width = 280.0f;
    static constexpr float min_pulse_width = 240.0f;
    static constexpr float max_pulse_width = 360.0f;
    static constexpr std::uint64_t current_version = 2;
};

struct WorkspaceLoad {
    Workspace workspace;
    std::optional<std::string> message;  // for the user
    // The file on disk was not understood and is still in place: do not save
    // over it. The message then ends "Changes are not saved."
    bool save_blocked = false;
    // The file holds the older single-session form.
    bool legacy_form = false;
    // Part of the file could not be read and it was kept aside: what was
    // read replaces it at once.
    bool rewrite = false;
};

Workspace new_workspace(const std::string& folder);

Json workspace_to_json(const Workspace& workspace, bool with_folder);
// Nothing when the value is not an object.
std::optional<Workspace> workspace_from_json(const Json& value, const std::string& folder);

// The largest workspace.json (or layout file) that is read; a larger one is
// left as it is.
constexpr std::size_t kMaxWorkspaceFileBytes = 64 * 1024 * 1024;

// <folder>/.tessaloo/workspace.json
std::string workspace_path(const std::string& folder);

WorkspaceLoad load_workspace(const std::string& folder);
// The error is the system's text for the step that failed.
std::expected<void, std::string> save_workspace(const Workspace& workspace);

std::expected<void, std::string> export_layout(const Workspace& workspace, const std::string& path);
// The error is a message for the user.
std::expected<Workspace, std::string> import_layout(const std::string& path);

// "workspace.broken.json" for i < 2, else "workspace.broken-<i>.json".
std::string broken_file_name(std::uint64_t i);

// Whole seconds since 1970-01-01 UTC, 0 when the clock reads earlier.
std::uint64_t unix_now();
std::uint64_t unix_seconds(std::chrono::system_clock::time_point when);

}  // namespace core
