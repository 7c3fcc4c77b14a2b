#pragma once
// Cloning a repository: checking the address a user typed, running git's
// clone on the calling (background) thread with progress and a cancel flag,
// turning its failure into something the clone form can act on, and the
// sign-ins kept sealed per host for later clones.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace git {

struct CloneAddress {
    std::string host;         // ASCII lower case, with ":port" when given
    std::string folder_name;  // the folder a clone makes by default
    bool https = false;
    bool local = false;       // a repository on this machine: a folder's whole path or a file:// address
    friend bool operator==(const CloneAddress&, const CloneAddress&) = default;
};

// The address trimmed and checked: https://, ssh:// and git@host:path forms,
// and a repository on this machine by its folder's whole path ("/srv/app.git",
// "C:\\repos\\app") or a file:// address.
// The error is the message the form shows.
std::expected<CloneAddress, std::string> check_clone_address(std::string_view address);
// A host as an address may give it: letters, digits, "-" and ".", not
// starting with "-" or ".", with an optional ":" and digits.
bool check_clone_host(std::string_view text);
// The name a repository path gives its folder, or "The address doesn't name
// a repository".
std::expected<std::string, std::string> repository_folder_name(std::string_view path);

struct KeySignIn {
    std::string key_path;  // an SSH private key without a passphrase
    friend bool operator==(const KeySignIn&, const KeySignIn&) = default;
};
struct TokenSignIn {
    std::string user;  // may be empty
    std::string token;
    friend bool operator==(const TokenSignIn&, const TokenSignIn&) = default;
};
using SignIn = std::variant<KeySignIn, TokenSignIn>;

struct CloneRequest {
    std::string address;          // trimmed
    std::string target;           // the folder to clone into
    std::string host;
    std::string settings_dir;
    std::string askpass_program;  // this program's own path
    std::optional<SignIn> sign_in;
    bool https = false;
    bool remember = false;  // the sign-in was typed in the form: keep it after a clone
};

struct CloneProgress {
    std::string phase;  // "Receiving objects"
    std::uint8_t percent = 0;
    friend bool operator==(const CloneProgress&, const CloneProgress&) = default;
};

struct Cloned {
    std::string target;
};
struct GitMissing {};
struct CloneCancelled {};
struct SignInNeeded {
    bool https = false;
    bool had_sign_in = false;
};
struct CloneFailed {
    std::string message;
};
using CloneResult = std::variant<Cloned, GitMissing, CloneCancelled, SignInNeeded, CloneFailed>;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// A progress line of git's ("Receiving objects:  45% (450/1000)"), or nothing.
std::optional<CloneProgress> parse_clone_progress(std::string_view line);
// What git's failure output (its last lines) means for the user.
CloneResult clone_failure(std::string_view retained_lines, bool https);

inline constexpr std::size_t kRetainedCloneLines = 40;

// Runs the clone, calling `progress` for each changed progress report (false
// from it cancels). Blocks until git has ended; run it on a worker thread.
// A target that already holds files is refused before git starts and never
// touched.
CloneResult clone_repository(const CloneRequest& request, const CancelFlag& cancel,
                             const std::function<bool(const CloneProgress&)>& progress);

// <settings>/git-sign-in/<host with other characters as "_">.sealed
std::string sign_in_path(std::string_view settings_dir, std::string_view host);
std::expected<void, std::string> save_sign_in(std::string_view settings_dir, std::string_view host,
                                              const SignIn& sign_in);
// The sign-in kept for the host; none when there is none or it does not open.
std::optional<SignIn> load_sign_in(std::string_view settings_dir, std::string_view host);
// After a clone: a typed sign-in that worked is kept for the host; a kept
// one that the host refused is removed.
void keep_sign_in_after_clone(const CloneRequest& request, const CloneResult& result);

// The answer to git's askpass prompt for a token sign-in: the user name for
// its "Username for 'https://host'" prompt ("git" when none was given), the
// token for its "Password for" prompt. `sealed_hex` is the TESSALOO_ASKPASS
// value and `host` the clone's own (TESSALOO_ASKPASS_HOST); none for any
// other prompt, another host or a value that does not open.
std::optional<std::string> askpass_answer(std::string_view prompt, std::string_view sealed_hex,
                                          std::string_view host);
// GIT_SSH_COMMAND for a key file, the path quoted for sh.
std::string ssh_key_command(std::string_view key_path);

}  // namespace git
