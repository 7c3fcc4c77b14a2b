#pragma once
// Where the program and its user's files are: the environment, the settings
// folder, the program's own path and id, and the home folder. Paths are UTF-8.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The value of an environment variable; nothing when it is not set.
std::optional<std::string> env(std::string_view name);
// Sets (or, with nothing, removes) a variable of this process's environment.
void set_env(std::string_view name, std::optional<std::string_view> value);

// The settings folder: TESSALOO_DIR itself when set and not empty, else
// "tessaloo" in the user's configuration folder. Not created here.
std::string settings_dir();
// The user's configuration folder that settings_dir() falls back to: APPDATA
// on Windows; XDG_CONFIG_HOME, else ~/.config, on Linux; "." when unknown.
std::string user_config_base();
// The user's folder for programs' local data: LOCALAPPDATA on Windows;
// XDG_DATA_HOME, else ~/.local/share, on Linux. Nothing when it is not known.
std::optional<std::string> local_data_base();
// A program's file name as this system spells it: "pg_ctl.exe" on Windows.
std::string program_file_name(std::string_view name);
// The GitHub CLI's own settings folder (where its hosts.yml is):
// GH_CONFIG_DIR when set; else "GitHub CLI" under APPDATA on Windows and
// "gh" under the user's configuration folder on Linux; nothing when unknown.
std::optional<std::string> gh_config_dir();

// The full path of the running program.
std::string program_path();
// The running program's process id.
std::uint32_t own_process_id();
// Whether a process with this id runs now (one we may not look into counts).
bool process_alive(std::uint32_t pid);
// A new, empty folder in the system's temporary folder, named from `prefix`
// and a unique tail, that only the current user can enter (mode 0700 on
// Linux). The caller removes it. The error is the system's text.
std::expected<std::string, std::string> make_private_temp_folder(std::string_view prefix);
// The user's runtime folder, for short-lived files only this user may
// read: XDG_RUNTIME_DIR on Linux when it names a folder, else
// /tmp/tessaloo-UID, made with mode 0700 and used only while it is this
// user's own and 0700; the user's temporary folder (under the profile) on
// Windows. The error is the system's text.
std::expected<std::string, std::string> user_runtime_folder();
// The current user's home folder; empty when it cannot be found.
std::string home_dir();

// Whether a file name begins with `prefix` (or, for same_file_name, is
// `other`) by the system's rule for file names: on Windows letters A to Z
// match either case, as its file system does; on Linux bytes match exactly.
bool file_name_starts_with(std::string_view name, std::string_view prefix);
bool same_file_name(std::string_view name, std::string_view other);

// Whether two paths are the same text by the rule the system's file system
// names folders by: on Windows every letter matches either case as NTFS has
// it ("Café" is "CAFÉ"), on Linux bytes match exactly. Nothing is resolved.
bool same_path(std::string_view path, std::string_view other);

}  // namespace plat
