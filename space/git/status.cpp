/*
 * Builds one snapshot of a repository for the Git panel: it runs reading git commands, parses
 * their text and adds what it finds in files itself. read_git_status drives the path: it looks for
 * a ".git", has the work tree checked and parses the porcelain output, and a failure up to there
 * ends the read. The later questions (HEAD, the remote, the branches, the GitHub sign-in) leave
 * their fields at the defaults when they get no answer. The parsers and github_sign_in work on
 * text they are handed and touch neither disk nor git. Submodules are judged from their files, and
 * the result is merged into the parsed entries.
 */
#include "space/git/status.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/paths.h"
#include "space/git/run.h"
#include "space/git/submodule.h"
#include "space/git/toplevel.h"

namespace git {

namespace {

// Lower case, because they are compared with a lowered host. The first one is also the key
// github_sign_in looks for in hosts.yml, so it has to stay in front.
constexpr std::string_view kGithubHosts[] = {"github.com", "www.github.com", "ssh.github.com"};
constexpr std::string_view kGithubWeb = "https://github.com/";
// What porcelain v1 prints for a detached HEAD.
constexpr std::string_view kDetachedHeader = "HEAD (no branch)";
// hosts.yml is a few lines; anything far larger is not the CLI's.
constexpr std::size_t kHostsFileLimit = 1 << 20;

// An empty prefix would match for ever, so callers must pass one with text in it.
void remove_repeated_prefix(std::string& text, std::string_view prefix) {
    while (text.starts_with(prefix)) text.erase(0, prefix.size());
}

// The whole text must be a number that fits: "3" and "+3" give 3, while "", "3x" or an overflowing
// number give 0.
std::uint32_t read_count(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return value;
}

// Takes "main...origin/main [ahead 2, behind 1]" apart from the right: first the bracket, then the
// upstream, and what is left is the branch. Ref names can hold neither a space nor "..", so the
// first " [" and the first "..." are git's own separators.
void read_header(std::string header, PorcelainStatus& status) {
    remove_repeated_prefix(header, "No commits yet on ");
    remove_repeated_prefix(header, "Initial commit on ");
    std::string tracking;
    if (std::size_t at = header.find(" ["); at != std::string::npos) {
        tracking = header.substr(at + 2);
        if (!tracking.empty()) tracking.pop_back();
        header.resize(at);
    }
    if (std::size_t dots = header.find("..."); dots != std::string::npos) {
        status.branch = header.substr(0, dots);
        status.upstream = header.substr(dots + 3);
    } else {
        // A branch may be called "HEADS" or "HEAD-fix": only git's own words mean detached.
        status.branch = header == kDetachedHeader ? std::string(kDetachedBranch) : header;
    }
    std::string_view rest = tracking;
    // A piece that is neither "ahead" nor "behind", such as "gone" for a deleted upstream, leaves
    // both counts as they are.
    while (!rest.empty()) {
        std::size_t comma = rest.find(", ");
        std::string_view piece = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        if (piece.starts_with("ahead ")) status.ahead = read_count(piece.substr(6));
        if (piece.starts_with("behind ")) status.behind = read_count(piece.substr(7));
    }
}

// The piece must hold at least three bytes: two status letters and a space, with the path after
// them. "MM a.txt" is both staged and unstaged, " M a.txt" only unstaged.
std::optional<StatusEntry> read_entry(std::string_view piece) {
    const char x = piece[0], y = piece[1];
    StatusEntry entry{std::string(piece.substr(3)), std::nullopt, std::nullopt};
    if (x == '!') return std::nullopt;
    // Conflicts are picked out before the plain letters are read; otherwise "AA" or "DU" would
    // show up as a staged change.
    if (x == '?' || x == 'U' || y == 'U' || (x == 'A' && y == 'A') || (x == 'D' && y == 'D')) {
        entry.unstaged = x == '?' ? '?' : 'U';
        return entry;
    }
    if (x != ' ') entry.staged = x;
    if (y != ' ') entry.unstaged = y;
    return entry;
}

// The part of an address's authority after its user-info.
std::string_view without_user_info(std::string_view authority) {
    // The last "@" counts, so a password with an "@" in it goes as well: "me:p@ss@host" leaves
    // "host".
    std::size_t at = authority.rfind('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

}  // namespace

// Walks the NUL-separated pieces; with -z git leaves paths unquoted, so a line break or a quote in
// a name stays part of the piece. A last piece without its NUL is still read.
PorcelainStatus parse_porcelain_status(std::string_view output) {
    PorcelainStatus status;
    bool skip_next = false;
    while (!output.empty()) {
        std::size_t end = output.find('\0');
        std::string_view piece = output.substr(0, end);
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        // The old path comes without status letters. It has to be dropped before the tests below,
        // which would take its first bytes for a header or a status.
        if (skip_next) {
            skip_next = false;
            continue;
        }
        if (piece.starts_with("## ")) {
            read_header(std::string(piece.substr(3)), status);
            continue;
        }
        if (piece.size() < 3) continue;
        // A rename or copy, staged or in the worktree ("R ", " R"), is
        // followed by its old path.
        skip_next = piece[0] == 'R' || piece[0] == 'C' || piece[1] == 'R' || piece[1] == 'C';
        if (auto entry = read_entry(piece)) status.entries.push_back(std::move(*entry));
    }
    return status;
}

// For drawing only: after the repair the text may no longer name the file, so anything that works
// on the file needs entry.path.
std::string entry_text(const StatusEntry& entry) {
    std::string text = core::valid_utf8(entry.path);
    if (entry.changes_inside) text += " (" + std::string(kChangesInside) + ")";
    return text;
}

void add_changes_inside(std::vector<StatusEntry>& entries, std::string_view top,
                        const std::vector<std::string>& submodules) {
    for (const std::string& path : submodules) {
        const std::string checkout = std::string(top) + "/" + path;
        if (!changes_inside(checkout).any()) continue;
        // An entry git already listed is reused and keeps its staged letter; only the unstaged
        // side is overwritten below.
        auto listed = std::find_if(entries.begin(), entries.end(), [&](const StatusEntry& e) { return e.path == path; });
        if (listed == entries.end()) {
            // git lists tracked paths in order, the untracked after them.
            listed = std::find_if(entries.begin(), entries.end(),
                                  [&](const StatusEntry& e) { return e.unstaged == '?' || e.path > path; });
            // Inserting may move the vector's storage, so the iterator is taken anew from insert
            // before it is used.
            listed = entries.insert(listed, StatusEntry{path, std::nullopt, std::nullopt});
        }
        listed->unstaged = 'M';
        listed->changes_inside = true;
    }
}

ShownRemote parse_remote_address(std::string_view address) {
    std::string_view host_part, path;
    if (std::size_t scheme = address.find("://"); scheme != std::string_view::npos) {
        std::string_view after = address.substr(scheme + 3);
        std::size_t slash = after.find('/');
        host_part = after.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : after.substr(slash + 1);
        if (without_user_info(host_part).empty()) {
            // No host to name: the rest, still without a user name or token.
            std::string rest(without_user_info(host_part));
            if (slash != std::string_view::npos) rest += after.substr(slash);
            return {rest, std::nullopt};
        }
    } else {
        std::size_t colon = address.find(':');
        // A single letter before the colon is a drive ("C:/work"), and a slash before it means a
        // path ("./a:b"); neither is a host.
        const bool scp_form = colon != std::string_view::npos && colon >= 2 &&
                              address.substr(0, colon).find('/') == std::string_view::npos &&
                              address.find('\\') == std::string_view::npos;
        if (!scp_form) {
            std::string local(address);
            for (char& c : local)
                if (c == '\\') c = '/';
            return {local, std::nullopt};
        }
        host_part = address.substr(0, colon);
        path = address.substr(colon + 1);
        if (without_user_info(host_part).empty()) return {std::string(address.substr(colon + 1)), std::nullopt};
    }
    std::string_view host_port = without_user_info(host_part);
    std::string host = core::ascii_lower(host_port.substr(0, host_port.find(':')));
    while (path.starts_with('/')) path.remove_prefix(1);
    while (path.ends_with('/')) path.remove_suffix(1);
    // "owner/repo.git" becomes "owner/repo". Slashes are trimmed again afterwards because
    // "owner/repo/.git" leaves one at the end.
    if (path.size() > 3 && path.ends_with(".git")) path.remove_suffix(4);
    while (path.ends_with('/')) path.remove_suffix(1);
    for (std::string_view github : kGithubHosts) {
        if (host != github) continue;
        std::size_t slash = path.find('/');
        // Without both an owner and a repository there is no page to link, so the address falls
        // through to the plain "host/path" form.
        if (slash == std::string_view::npos || slash == 0) break;
        std::string_view second = path.substr(slash + 1);
        second = second.substr(0, second.find('/'));
        if (second.empty()) break;
        std::string name = std::string(path.substr(0, slash)) + "/" + std::string(second);
        return {name, std::string(kGithubWeb) + name, host};
    }
    if (path.empty()) return {host, std::nullopt, host};
    return {host + "/" + std::string(path), std::nullopt, host};
}

bool github_host(std::string_view host) {
    return std::find(std::begin(kGithubHosts), std::end(kGithubHosts), host) != std::end(kGithubHosts);
}

std::vector<std::string> parse_local_branches(std::string_view output) {
    constexpr std::string_view kHeads = "refs/heads/";
    std::vector<std::string> names;
    for (const std::string& line : nonblank_lines(output)) {
        std::string name = trim_ascii(line);
        if (name.starts_with(kHeads) && name.size() > kHeads.size()) names.push_back(name.substr(kHeads.size()));
    }
    return names;
}

// No request is made: SignedIn means a sign-in is present, not that it still works. A missing CLI
// wins over tokens, and a blank token counts as unset.
GithubState github_sign_in(const GithubFacts& facts) {
    if (!facts.cli_found) return GithubState::CliMissing;
    for (const auto* token : {&facts.gh_token, &facts.github_token})
        if (*token && !trim_ascii(**token).empty()) return GithubState::SignedIn;
    if (!facts.hosts_file) return GithubState::SignedOut;
    const std::string wanted = std::string(kGithubHosts[0]) + ":";
    std::string_view text = *facts.hosts_file;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        // Only trailing blanks were removed, so the key must start its line; an indented
        // "github.com:" deeper in the file does not match.
        if (line == wanted) return GithubState::SignedIn;
    }
    return GithubState::SignedOut;
}

GithubFacts read_github_facts() {
    GithubFacts facts;
    facts.cli_found = locate_gh().has_value();
    facts.gh_token = plat::env("GH_TOKEN");
    facts.github_token = plat::env("GITHUB_TOKEN");
    if (auto folder = plat::gh_config_dir()) {
        const std::string file = core::path_to_utf8(core::path_from_utf8(*folder) / "hosts.yml");
        if (auto text = core::read_file(file, kHostsFileLimit)) facts.hosts_file = std::move(*text);
    }
    return facts;
}

bool inside_repository(std::string_view folder) {
    std::error_code ec;
    // The climb goes by the path's text, so a relative folder would run out of parents too early.
    std::filesystem::path at = std::filesystem::absolute(core::path_from_utf8(folder), ec);
    if (ec) return false;
    for (;;) {
        // A ".git" file counts as well as a folder, since linked worktrees and submodules have
        // one. A folder that cannot be looked into counts as having none, and the climb goes on.
        if (std::filesystem::exists(at / ".git", ec)) return true;
        // The parent of a root is the root itself; without this test the loop would never end.
        if (!at.has_relative_path()) return false;
        at = at.parent_path();
    }
}

// Runs several git commands one after another and waits for each, so the repository may change
// between them and the parts may come from slightly different moments.
StatusRead read_git_status(std::string_view folder) {
    if (!inside_repository(folder)) return NotRepository{};
    auto top = checked_work_tree(folder);
    if (!top) return StatusFailed{top.error()};
    // Untracked files are asked for one by one; by default git would name just their folder.
    auto porcelain = run_git_bytes(GitKind::Read, folder, {"status", "--porcelain=v1", "-b", "-z", "--untracked-files=all"});
    if (!porcelain) return StatusFailed{porcelain.error()};
    PorcelainStatus parsed = parse_porcelain_status(*porcelain);
    GitStatus status;
    status.top = std::move(*top);
    // Branch names reach the task files, which hold text only.
    status.branch = core::valid_utf8(parsed.branch);
    status.entries = std::move(parsed.entries);
    add_changes_inside(status.entries, status.top, recorded_submodules(status.top));
    if (parsed.upstream) status.upstream = core::valid_utf8(*parsed.upstream);
    status.ahead = parsed.ahead;
    status.behind = parsed.behind;
    // Before the first commit this fails, which leaves head empty and does not fail the whole
    // read.
    if (auto head = run_git(GitKind::Read, folder, {"rev-parse", "--verify", "-q", "HEAD"}); head)
        if (std::string id = trim_ascii(*head); !id.empty()) status.head = std::move(id);
    status.has_remote = has_git_remote(folder);
    if (status.has_remote)
        if (auto address = run_git(GitKind::Read, folder, {"remote", "get-url", "origin"})) {
            ShownRemote shown = parse_remote_address(trim_ascii(*address));
            status.remote = std::move(shown.remote);
            status.remote_web = std::move(shown.web);
            status.remote_host = std::move(shown.host);
        }
    if (auto heads = run_git(GitKind::Read, folder, {"for-each-ref", "--format=%(refname)", "refs/heads/"}))
        status.branches = parse_local_branches(*heads);
    status.github = github_sign_in(read_github_facts());
    return status;
}

}  // namespace git
