#pragma once
// The DB editor program (the database helper) installed under the
// program's local folder and removed again, each on a worker thread:
//   <local>/db/<version>/tessaloo-db[.exe]  the installed program
//   <local>/db/.<version>.part              the download while it runs
//   <local>/db/.<version>.tmp               the staging folder
// A download reaches its place only with the expected SHA-256.

#include <atomic>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/db/results.h"

namespace db {

inline constexpr std::string_view db_editor_version = "0.1.1";

// Where the program is fetched from: "{version}" in the address stands for
// the version; the digest is 64 hexadecimal digits.
struct EditorSource {
    std::string address;
    std::string sha256;
};

// The build's own source. It is hosted nowhere yet, so it is not published.
EditorSource built_in_editor_source();

// Whether a download may be tried: the address's host (without its port or
// a trailing dot, any case) is no name under ".invalid" and the digest is 64
// hexadecimal digits.
bool is_published(std::string_view address, std::string_view sha256);

// The address with every "{version}" replaced by the version.
std::string editor_address(std::string_view address);

// The program's local folder: <local data>/tessaloo, or local/tessaloo in
// the settings folder when the system names no local data folder.
std::string local_root();
// The installed program's path, when it is there.
std::optional<std::string> installed_db_editor(std::string_view local);

inline constexpr std::string_view not_hosted_text =
    "The download isn't hosted yet, so there is nothing to install. Try again in a later version of tessaloo.";

using EditorReport = std::function<void(EditorJobOutcome)>;

inline constexpr std::string_view damaged_text = "The DB editor download was damaged, so it was deleted";

// Downloads, checks and places the program; reports stages and progress as
// EditorProgress, then ends with one EditorInstalled or EditorFailed.
// Blocks: run it on a worker thread. `cancel` may be set meanwhile.
void install_db_editor(std::string_view local, const EditorSource& source, const std::atomic<bool>& cancel,
                       const EditorReport& report);

// Deletes the db folder, trying up to ten times 150 ms apart (a helper that
// has just ended may still hold its file). A missing folder is success.
std::expected<void, std::string> remove_db_editor(std::string_view local);

}  // namespace db
