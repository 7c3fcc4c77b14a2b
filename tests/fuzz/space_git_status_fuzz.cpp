// Random bytes as what git says of a repository a clone brought: the first
// byte picks the output of `git status --porcelain=v1 -b -z`, the address
// of its remote, or the GitHub CLI's hosts file. Whatever comes, the readers
// answer without crashing; each status entry has a letter only where git
// gave one, and a user name and token written into an address never show
// in what is made of it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "space/git/status.h"

namespace {

constexpr std::string_view kSecret = "Zq7token";

void check_porcelain(std::string_view output) {
    const git::PorcelainStatus status = git::parse_porcelain_status(output);
    std::size_t pieces = 1;
    for (char c : output) pieces += c == '\0';
    if (status.entries.size() > pieces) std::abort();
    for (const git::StatusEntry& entry : status.entries)
        if (entry.staged == ' ' || entry.unstaged == ' ') std::abort();
}

bool shows_secret(const git::ShownRemote& shown) {
    return shown.remote.find(kSecret) != std::string::npos ||
           (shown.web && shown.web->find(kSecret) != std::string::npos);
}

// The address as given, and again with a user name and token put in front
// of its host, in the URL form and in the user@host:path form.
void check_remote(std::string_view address) {
    (void)git::parse_remote_address(address);
    if (address.find(kSecret) != std::string_view::npos) return;
    const std::size_t scheme = address.find("://");
    const std::string url = scheme == std::string_view::npos
                                ? "https://ci:" + std::string(kSecret) + "@" + std::string(address)
                                : std::string(address.substr(0, scheme + 3)) + "ci:" + std::string(kSecret) + "@" +
                                      std::string(address.substr(scheme + 3));
    if (shows_secret(git::parse_remote_address(url))) std::abort();
    if (scheme == std::string_view::npos && address.find(':') != std::string_view::npos &&
        address.substr(0, address.find(':')).find_first_of("/\\") == std::string_view::npos &&
        address.find('\\') == std::string_view::npos)
        if (shows_secret(git::parse_remote_address(std::string(kSecret) + "@" + std::string(address)))) std::abort();
}

void check_hosts_file(std::string_view text) {
    git::GithubFacts facts;
    facts.cli_found = true;
    facts.hosts_file = std::string(text);
    const git::GithubState state = git::github_sign_in(facts);
    if (state != git::GithubState::SignedIn && state != git::GithubState::SignedOut) std::abort();
    facts.cli_found = false;
    if (git::github_sign_in(facts) != git::GithubState::CliMissing) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: check_porcelain(text); break;
        case 1: check_remote(text); break;
        default: check_hosts_file(text); break;
    }
    return 0;
}
