/*
 * Checks a pasted repository address, runs git to clone it, and turns git's error stream into
 * progress reports, a call to sign in or a message to show. The address check yields the host and
 * folder name; clone_repository then hands the sign-in to git through its environment, and on
 * failure clone_failure judges the last lines git wrote. A token travels sealed and hex-coded, and
 * askpass_answer undoes both when git asks, for the matching host only. Sign-ins to be remembered
 * lie in one sealed file for each host, written or removed once the clone's outcome is known.
 */
#include "space/git/clone.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "plat/seal.h"
#include "plat/search_path.h"
#include "space/git/run.h"

namespace git {

namespace {

namespace fs = std::filesystem;

// How often a cancel is looked for while git runs.
constexpr auto kPollEvery = std::chrono::milliseconds(50);
// A clone of a large repository over a slow link can take an hour or more;
// this only ends one that hangs.
constexpr auto kCloneLimit = std::chrono::hours(4);
constexpr auto kCleanUpPause = std::chrono::milliseconds(100);
// Thirty tries with a tenth of a second between them give about three seconds, for files that
// another process still holds open for a moment.
constexpr int kCleanUpAttempts = 30;

// Goes by code points and not bytes, so that white space outside ASCII can be recognised too.
bool holds_space(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        auto decoded = core::decode_utf8(text, at);
        if (core::is_white_space(decoded.code)) return true;
        at += decoded.length;
    }
    return false;
}

}  // namespace

// Takes a host with an optional port, such as "example.org:8443". Everything after the first colon
// must be digits, so a bracketed IPv6 address is refused.
bool check_clone_host(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        for (char c : text.substr(colon + 1))
            if (c < '0' || c > '9') return false;
        text = text.substr(0, colon);
    }
    // A host with a leading "-" could be read by ssh as an option.
    if (text.empty() || text.front() == '-' || text.front() == '.') return false;
    for (char c : text) {
        bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!fits) return false;
    }
    return true;
}

namespace {

constexpr std::string_view kHostNotRight = "The address's host isn't right";
constexpr std::string_view kGitSaidNothing = "Git stopped without saying why.";
constexpr std::string_view kUseKnownForm = "Use an https, ssh:// or git@host:path address";

// A folder's whole path: "/...", a share's "\\\\server\\...", or a drive's "C:\\..." or "C:/...".
bool whole_folder_path(std::string_view text) {
    // "C://x" is a URL of a transport named "C" to git, which runs a helper
    // program of that name: no path holds "://".
    if (text.find("://") != std::string_view::npos) return false;
    if (text.starts_with('/') || text.starts_with("\\\\")) return true;
    // The separator is required: "C:app" is relative to the drive's current folder, so it is not a
    // whole path and is later refused for having no "@".
    const bool letter = !text.empty() && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
    return letter && text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}
constexpr std::string_view kStartsWithDash = "An address can't start with \"-\"";
constexpr std::string_view kUserStartsWithDash = "The user name before \"@\" can't start with \"-\"";

// Sealed data can hold any byte, zero included, which an environment variable can't carry; hex
// can. The unsigned type keeps bytes above 127 from giving a negative index.
std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The reverse of hex_of, taking capitals as well: "1f" gives 1 * 16 + 15 = 31. An odd length or a
// foreign character voids the whole text.
std::optional<std::string> bytes_of_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// The text that gets sealed: the kind on the first line, then its fields. The token stands last
// because parse_sign_in takes it to the end of the text, while the user name ends at its line
// break. A change here must be made there too, and kept files would no longer be read the same
// way.
std::string sign_in_text(const SignIn& sign_in) {
    if (const auto* key = std::get_if<KeySignIn>(&sign_in)) return "key\n" + key->key_path;
    const auto& token = std::get<TokenSignIn>(sign_in);
    return "token\n" + token.user + "\n" + token.token;
}

// Nothing comes back for an unknown kind or a missing separator. A key path ends at the next line
// break, and what follows it is ignored.
std::optional<SignIn> parse_sign_in(std::string_view text) {
    std::size_t first = text.find('\n');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view kind = text.substr(0, first), rest = text.substr(first + 1);
    if (kind == "key") return KeySignIn{std::string(rest.substr(0, rest.find('\n')))};
    if (kind == "token") {
        std::size_t second = rest.find('\n');
        if (second == std::string_view::npos) return std::nullopt;
        return TokenSignIn{std::string(rest.substr(0, second)), std::string(rest.substr(second + 1))};
    }
    return std::nullopt;
}

bool path_exists(const fs::path& path) {
    std::error_code error;
    (void)fs::symlink_status(path, error);
    return !error;
}

// A path that can't be listed, such as a plain file, answers false here, and refusing it is left
// to git.
bool holds_entries(const fs::path& path) {
    std::error_code error;
    fs::directory_iterator it(path, error);
    return !error && it != fs::directory_iterator();
}

// Takes away what a failed or cancelled clone left: the entries of a folder
// that was there (empty) before, or the whole folder it made.
void remove_half_made_folder(const fs::path& target, bool existed_before) {
    // Tries again as long as something is left, then gives up silently; the caller's result is the
    // same either way.
    for (int attempt = 0; attempt < kCleanUpAttempts; ++attempt) {
        std::error_code error;
        // A folder that was there before is emptied but kept. One that can't be listed is left as
        // it is.
        if (existed_before) {
            fs::directory_iterator it(target, error);
            if (error) return;
            bool failed = false;
            for (const auto& entry : it) {
                std::error_code removal;
                fs::remove_all(entry.path(), removal);
                // One stubborn entry doesn't stop the others from going; it only causes another
                // round.
                if (removal) failed = true;
            }
            if (!failed) return;
        } else {
            fs::remove_all(target, error);
            // An error no longer matters once the folder is gone.
            if (!error || !path_exists(target)) return;
        }
        std::this_thread::sleep_for(kCleanUpPause);
    }
}

// git's error stream as it comes: progress reports that changed go to
// `report`, the last other lines are kept for the failure message.
struct CloneOutput {
    std::function<void(const CloneProgress&)> report;
    std::deque<std::string> retained;
    std::optional<CloneProgress> last_sent;
    std::string pending;  // the line not ended yet

    // Pieces may break anywhere, so an unfinished line waits in `pending` for the next one. git
    // redraws its progress with a carriage return, hence both characters end a line; the empty
    // line between "\r\n" is dropped by take_line.
    void take(std::string_view piece) {
        for (char c : piece) {
            if (c == '\r' || c == '\n') {
                take_line(pending);
                pending.clear();
            } else {
                pending.push_back(c);
            }
        }
    }

    void take_line(std::string_view raw) {
        std::string line(core::trim(core::valid_utf8(raw)));
        if (line.empty()) return;
        if (auto progress = parse_clone_progress(line)) {
            // git redraws the same percentage with new object counts, which the parsed form leaves
            // out, so comparing with the last one sent avoids repeated reports.
            if (progress != last_sent) {
                last_sent = progress;
                report(*progress);
            }
            return;
        }
        retained.push_back(std::move(line));
        // The oldest line goes first, since the reason for a failure comes near the end. This also
        // bounds the memory a talkative clone can take.
        if (retained.size() > kRetainedCloneLines) retained.pop_front();
    }
};

std::string joined(const std::deque<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text.push_back('\n');
        text += line;
    }
    return text;
}

}  // namespace

// Gives the last path part without ".git": "team/app.git/" becomes "app". Only "/" separates
// parts, so callers with backslash paths must convert them first.
std::expected<std::string, std::string> repository_folder_name(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.ends_with(".git")) last.remove_suffix(4);
    // An address ending in "/.git" is left with an empty name, and ".." would point at the parent
    // of the chosen folder; both are refused.
    if (last.empty() || last == "." || last == "..") return std::unexpected("The address doesn't name a repository");
    std::string name(last);
    // Windows allows none of these characters in a file name, so "a:b" becomes "a-b" on every
    // system.
    for (char& c : name)
        if (std::string_view("\"<>:\\|?*").find(c) != std::string_view::npos) c = '-';
    return name;
}

std::expected<CloneAddress, std::string> check_clone_address(std::string_view address) {
    std::string_view text = core::trim(address);
    if (text.empty()) return std::unexpected("Paste the repository's address");
    if (holds_space(text)) return std::unexpected("An address has no spaces");
    // git would read such an address, or ssh its user part, as an option.
    if (text.front() == '-') return std::unexpected(std::string(kStartsWithDash));
    std::string start = core::ascii_lower(text.substr(0, 8));
    std::optional<bool> https;
    std::string_view rest;
    if (start.starts_with("https://")) {
        https = true;
        rest = text.substr(8);
    } else if (start.starts_with("ssh://")) {
        https = false;
        rest = text.substr(6);
    } else if (start.starts_with("http://")) {
        return std::unexpected("Use the https address: http isn't safe for signing in");
    }
    CloneAddress out;
    std::string_view path;
    // A repository on this machine: git reads it as a path (it comes after
    // "--"), so nothing of it can be taken for an option or a transport.
    std::string_view local = text;
    if (start.starts_with("file://")) {
        local = text.substr(7);
        if (core::ascii_lower(local.substr(0, 10)) == "localhost/") local.remove_prefix(9);
        if (!local.starts_with('/')) return std::unexpected("A file:// address names a folder's whole path: file:///srv/app.git");
    }
    if (start.starts_with("file://") || whole_folder_path(text)) {
        std::string folder(local);
        // Lets repository_folder_name find the last part of "C:\src\app"; only this copy changes,
        // not the address.
        std::replace(folder.begin(), folder.end(), '\\', '/');
        auto name = repository_folder_name(folder);
        if (!name) return std::unexpected(name.error());
        out.local = true;
        out.folder_name = *name;
        return out;
    }
    if (https) {
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::unexpected("The address needs the repository's path after the host");
        std::string_view authority = rest.substr(0, slash), host = authority;
        // The last "@" is used, so a user name holding one can't shift where the host begins.
        std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            host = authority.substr(at + 1);
            if (!*https && authority.front() == '-') return std::unexpected(std::string(kUserStartsWithDash));
            if (*https && authority.substr(0, at).find(':') != std::string_view::npos)
                return std::unexpected("Leave the password out of the address: you're asked for it when it's needed");
        }
        if (!check_clone_host(host)) return std::unexpected(std::string(kHostNotRight));
        // Lowered so that "Example.org" and "example.org" share one kept sign-in. A port stays
        // part of the host.
        out.host = core::ascii_lower(host);
        out.https = *https;
        path = rest.substr(slash + 1);
    } else {
        // Both known schemes were handled above, so any other "://" is a transport that is not
        // accepted.
        if (text.find("://") != std::string_view::npos) return std::unexpected(std::string(kUseKnownForm));
        std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) return std::unexpected(std::string(kUseKnownForm));
        std::string_view before = text.substr(0, colon);
        // The "@" must come before the first colon: "git@host:team/app.git" splits into "git@host"
        // and "team/app.git". git's "helper::address" form has none there and is refused.
        std::size_t at = before.find('@');
        if (at == std::string_view::npos) return std::unexpected(std::string(kUseKnownForm));
        if (at == 0 || !check_clone_host(before.substr(at + 1))) return std::unexpected(std::string(kHostNotRight));
        out.host = core::ascii_lower(before.substr(at + 1));
        path = text.substr(colon + 1);
    }
    auto name = repository_folder_name(path);
    if (!name) return std::unexpected(name.error());
    out.folder_name = *name;
    return out;
}

// Reads lines such as "remote: Counting objects:  45% (9/20)" into "Counting objects" and 45. A
// line without a number and "%" right after its first colon is no progress, and take_line keeps it
// as a message.
std::optional<CloneProgress> parse_clone_progress(std::string_view line) {
    line = core::trim(line);
    while (line.starts_with("remote:")) line = core::trim(line.substr(7));
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view after = line.substr(colon + 1);
    while (!after.empty() && core::is_ascii_space(after.front())) after.remove_prefix(1);
    std::size_t digits = 0;
    unsigned value = 0;
    while (digits < after.size() && after[digits] >= '0' && after[digits] <= '9') {
        value = value * 10 + static_cast<unsigned>(after[digits] - '0');
        // Stopping this early keeps a long run of digits from overflowing; values from 101 to 255
        // are refused below.
        if (value > 255) return std::nullopt;
        ++digits;
    }
    if (digits == 0 || value > 100 || digits >= after.size() || after[digits] != '%') return std::nullopt;
    return CloneProgress{std::string(core::trim(line.substr(0, colon))), static_cast<std::uint8_t>(value)};
}

// Judges in a fixed order: sign-in signs, then an unknown ssh host, then the last "fatal:" line.
// The specific signs go first because git often closes with a general "fatal:" line that would
// hide the cause. The matching relies on git's English wording.
CloneResult clone_failure(std::string_view retained_lines, bool https) {
    std::string lower = core::ascii_lower(retained_lines);
    for (std::string_view sign : {"authentication failed", "could not read username", "could not read password",
                                  "permission denied (publickey", "invalid username or password",
                                  "returned error: 401", "returned error: 403"})
        if (lower.find(sign) != std::string::npos) return SignInNeeded{https, false};
    // Over https a host may answer this way for a private repository rather than admit that it
    // exists, so a sign-in is worth asking for.
    if (https && lower.find("repository not found") != std::string::npos) return SignInNeeded{https, false};
    std::vector<std::string_view> lines;
    // Splits at line breaks and skips empty lines. Running to size() inclusive is fine because the
    // last step sets `from` one past it.
    for (std::size_t from = 0; from <= retained_lines.size();) {
        std::size_t end = retained_lines.find('\n', from);
        if (end == std::string_view::npos) end = retained_lines.size();
        if (end > from) lines.push_back(retained_lines.substr(from, end - from));
        from = end + 1;
    }
    if (lines.empty()) return CloneFailed{std::string(kGitSaidNothing)};
    if (lower.find("host key verification failed") != std::string::npos)
        return CloneFailed{"ssh doesn't know this host yet. Connect to it once from a terminal (ssh -T git@host) to "
                           "check and trust its key, then clone again."};
    // The last line serves when none starts with "fatal:". Searching from the end picks the latest
    // such line.
    std::string_view chosen = lines.back();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->starts_with("fatal:")) {
            chosen = it->substr(6);
            break;
        }
    std::string message(core::trim(chosen));
    // "fatal:" with nothing after it, or a blank line, says nothing to show.
    if (message.empty()) return CloneFailed{std::string(kGitSaidNothing)};
    // Subtracting 32 makes an ASCII small letter a capital: "repository 'x' does not exist" is
    // shown as "Repository 'x' does not exist".
    if (message[0] >= 'a' && message[0] <= 'z') message[0] = static_cast<char>(message[0] - 32);
    return CloneFailed{message};
}

// Blocks until git ends, is cancelled or runs out of time. Except when git is missing, each
// failure after the start clears what the clone left in the target.
CloneResult clone_repository(const CloneRequest& request, const CancelFlag& cancel,
                             const std::function<bool(const CloneProgress&)>& progress) {
    fs::path target = core::path_from_utf8(request.target);
    // Must be asked before git runs, since git makes the folder itself and the clean-up needs to
    // know whose it was.
    const bool existed_before = path_exists(target);
    if (existed_before && holds_entries(target))
        return CloneFailed{"The folder " + request.target + " already holds files. Choose an empty or new folder."};

    auto git = plat::find_program_on_path("git");
    if (!git) return GitMissing{};
    plat::CapturePlan plan;
    plan.program = *git;
    const auto* token = request.sign_in ? std::get_if<TokenSignIn>(&*request.sign_in) : nullptr;
    auto args = git_arguments(GitKind::Change, {}, {"clone", "--progress", "--", request.address, request.target});
    if (!args) return CloneFailed{args.error()};
    plan.args = std::move(*args);
    // An empty helper value resets the configured credential helpers, so none of them can answer
    // in place of the given token. Options of this kind must stand before the "clone" command,
    // hence the insertion at the front.
    if (token) plan.args.insert(plan.args.begin(), {"-c", "credential.helper="});
    // Nobody can answer a question at a terminal here, so git has to fail at once instead of
    // waiting for one.
    plan.env = git_environment({{"GIT_TERMINAL_PROMPT", "0"}});
    if (const auto* key = request.sign_in ? std::get_if<KeySignIn>(&*request.sign_in) : nullptr) {
        plan.env.emplace_back("GIT_SSH_COMMAND", ssh_key_command(key->key_path));
    } else if (token) {
        auto sealed = plat::seal_data(sign_in_text(*request.sign_in), true);
        if (!sealed) return CloneFailed{"Windows couldn't seal the token."};
        plan.env.emplace_back("GIT_ASKPASS", request.askpass_program);
        // Sealed and hex-coded, so the token's plain text appears neither in the arguments nor in
        // the environment.
        plan.env.emplace_back("TESSALOO_ASKPASS", hex_of(*sealed));
        // Tells askpass_answer the one host that may have the token, should git ask on behalf of
        // another.
        plan.env.emplace_back("TESSALOO_ASKPASS_HOST", request.host);
    } else if (!request.https && !plat::env("GIT_SSH_COMMAND") && !plat::env("GIT_SSH")) {
        // Makes ssh fail rather than wait for a typed answer. It is set only when the user has
        // named no ssh command in the environment, which this would override.
        plan.env.emplace_back("GIT_SSH_COMMAND", "ssh -o BatchMode=yes");
    }

    CloneOutput output;
    output.report = [&](const CloneProgress& report) {
        // A false answer only raises the flag; keep_going sees it at its next look and has git
        // stopped.
        if (progress && !progress(report) && cancel) cancel->store(true);
    };
    plat::CaptureWatch watch;
    watch.on_output = [&](plat::CapturedStream which, std::string_view piece) {
        // git writes progress and messages to the error stream, so the other one is ignored.
        if (which == plat::CapturedStream::Error) output.take(piece);
    };
    watch.keep_going = [&] { return !(cancel && cancel->load()); };
    watch.check_every = kPollEvery;
    auto run = plat::run_captured(plan, kCloneLimit, watch);
    if (!run) {
        // git never ran, so there is nothing to clean up.
        if (run.error().missing) return GitMissing{};
        remove_half_made_folder(target, existed_before);
        return CloneFailed{"git didn't start: " + run.error().message};
    }
    // The last line may come without a line break and would otherwise be missing from the failure
    // message.
    output.take_line(output.pending);
    // Looked at before the exit code, because a git that was stopped would otherwise be reported
    // as an ordinary failure.
    if (run->stopped) {
        remove_half_made_folder(target, existed_before);
        return CloneCancelled{};
    }
    if (run->timed_out) {
        remove_half_made_folder(target, existed_before);
        return CloneFailed{"Git didn't finish the clone within " + std::to_string(kCloneLimit.count()) +
                           " hours."};
    }
    if (run->exit_code == 0) return Cloned{request.target};
    remove_half_made_folder(target, existed_before);
    CloneResult failure = clone_failure(joined(output.retained), request.https);
    // Lets the caller tell a host that wants a sign-in from one that refused the sign-in it was
    // given; clone_failure can't know which.
    if (auto* sign_in = std::get_if<SignInNeeded>(&failure)) sign_in->had_sign_in = request.sign_in.has_value();
    return failure;
}

// Every character but ASCII letters, digits, "." and "-" becomes one "_", so no separator gets
// through and the file stays in its folder: "example.org:8443" gives "example.org_8443.sealed".
std::string sign_in_path(std::string_view settings_dir, std::string_view host) {
    std::string name;
    for (std::size_t at = 0; at < host.size();) {
        auto decoded = core::decode_utf8(host, at);
        char c = host[at];
        bool keep = decoded.length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                            (c >= '0' && c <= '9') || c == '.' || c == '-');
        name.push_back(keep ? c : '_');
        at += decoded.length;
    }
    return core::path_to_utf8(core::path_from_utf8(settings_dir) / "git-sign-in" / core::path_from_utf8(name + ".sealed"));
}

// Sealing comes before the write, so if it fails no file is touched and no plain text reaches the
// disk.
std::expected<void, std::string> save_sign_in(std::string_view settings_dir, std::string_view host,
                                              const SignIn& sign_in) {
    auto sealed = plat::seal_data(sign_in_text(sign_in), true);
    if (!sealed) return std::unexpected("Windows couldn't seal the sign-in");
    return core::write_file_atomic(sign_in_path(settings_dir, host), *sealed);
}

// A missing file, one that won't open and one that doesn't parse all give nothing, which reads as
// no kept sign-in.
std::optional<SignIn> load_sign_in(std::string_view settings_dir, std::string_view host) {
    auto sealed = core::read_file(sign_in_path(settings_dir, host));
    if (!sealed) return std::nullopt;
    auto opened = plat::seal_data(*sealed, false);
    // Text that valid_utf8 would have to change can't be used as a sign-in as it stands.
    if (!opened || core::valid_utf8(*opened) != *opened) return std::nullopt;
    return parse_sign_in(*opened);
}

// Checks the prompt and the host before the sealed data is opened, so a question that doesn't fit
// never gets as far as the token.
std::optional<std::string> askpass_answer(std::string_view prompt, std::string_view sealed_hex,
                                          std::string_view host) {
    // git asks "Username for 'https://host': " and "Password for
    // 'https://user@host': "; any other prompt, or another host, gets nothing.
    std::string_view asked = prompt;
    bool wants_user = false;
    if (asked.starts_with("Username for '")) {
        wants_user = true;
        // Both openings are 14 characters long, quote included.
        asked.remove_prefix(14);
    } else if (asked.starts_with("Password for '")) {
        asked.remove_prefix(14);
    } else {
        return std::nullopt;
    }
    while (!asked.empty() && core::is_ascii_space(asked.back())) asked.remove_suffix(1);
    if (!asked.ends_with("':")) return std::nullopt;
    asked.remove_suffix(2);
    if (core::ascii_lower(asked.substr(0, 8)) != "https://") return std::nullopt;
    std::string_view authority = asked.substr(8);
    authority = authority.substr(0, authority.find('/'));
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An empty expected host is refused outright, as it would match a prompt that names none.
    if (host.empty() || core::ascii_lower(authority) != core::ascii_lower(host)) return std::nullopt;

    auto sealed = bytes_of_hex(sealed_hex);
    if (!sealed) return std::nullopt;
    auto opened = plat::seal_data(*sealed, false);
    if (!opened) return std::nullopt;
    auto sign_in = parse_sign_in(*opened);
    // A key sign-in has no answer to such a prompt.
    const auto* token = sign_in ? std::get_if<TokenSignIn>(&*sign_in) : nullptr;
    if (!token) return std::nullopt;
    // The token is the password, and git still wants a user name to go with it, so "git" stands in
    // when none was saved.
    if (wants_user) return token->user.empty() ? std::string("git") : token->user;
    return token->token;
}

// Builds git's ssh command for one key. IdentitiesOnly keeps ssh from offering the agent's other
// keys, and BatchMode makes it fail instead of asking for a passphrase.
std::string ssh_key_command(std::string_view key_path) {
    // git runs this through sh on every system: the path is one sh word in
    // single quotes, each ' in it closed, escaped and reopened.
    std::string quoted = "'";
    for (char c : key_path) {
        // Windows separators become "/", which Windows accepts as well: C:\keys\it's turns into
        // 'C:/keys/it'\''s'.
        if (c == '\\') quoted.push_back('/');
        else if (c == '\'') quoted += "'\\''";
        else quoted.push_back(c);
    }
    quoted.push_back('\'');
    return "ssh -i " + quoted + " -o IdentitiesOnly=yes -o BatchMode=yes";
}

// Call it with the finished result. A cancelled clone or another failure proves nothing about the
// sign-in, so the kept file stays as it is.
void keep_sign_in_after_clone(const CloneRequest& request, const CloneResult& result) {
    if (!request.sign_in) return;
    // Saved only after the host has accepted it, so a mistyped token is never kept.
    if (std::holds_alternative<Cloned>(result) && request.remember) {
        (void)save_sign_in(request.settings_dir, request.host, *request.sign_in);
    } else if (std::holds_alternative<SignInNeeded>(result) && !request.remember) {
        // The kept sign-in was refused by the host: asking again must not
        // offer the same one.
        std::error_code error;
        fs::remove(core::path_from_utf8(sign_in_path(request.settings_dir, request.host)), error);
    }
}

}  // namespace git
