/*
 * Reads, checks and writes the user.name and user.email settings through `git config`, and
 * recognises failures caused by their absence. Values are trimmed on the way in and out, so blanks
 * alone count as unset throughout. set_identity runs identity_problem itself, so callers need not
 * check first.
 */
#include "space/git/identity.h"

#include <array>

namespace git {

namespace {

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// `git config --get` fails for an unset key, so an unset value and a failed run both come back
// empty.
std::string config_value(std::string_view folder, const char* key) {
    auto value = run_git(GitKind::Read, folder, {"config", "--get", key});
    return value ? trimmed(*value) : std::string();
}

// git keeps a name or address on one line of a commit header, between
// angle brackets for the address, so it refuses these.
bool holds_refused(std::string_view text) {
    // The unsigned type matters: as signed chars, the bytes of a UTF-8 letter such as "é" would be
    // negative and count as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>') return true;
    return false;
}

}  // namespace

Identity read_identity(std::string_view folder) {
    return {config_value(folder, "user.name"), config_value(folder, "user.email")};
}

bool identity_complete(const Identity& identity) {
    return !trimmed(identity.name).empty() && !trimmed(identity.email).empty();
}

std::optional<std::string> identity_problem(const Identity& identity) {
    const std::string name = trimmed(identity.name), email = trimmed(identity.email);
    // Missing values are reported before refused characters, and one problem at a time.
    if (name.empty() && email.empty()) return "Give your name and e-mail address";
    if (name.empty()) return "Give your name";
    if (email.empty()) return "Give your e-mail address";
    if (holds_refused(name)) return "A name can't hold < or > or a line break";
    if (holds_refused(email)) return "An e-mail address can't hold < or > or a line break";
    return std::nullopt;
}

GitResult set_identity(std::string_view folder, const Identity& identity, IdentityScope scope) {
    // Both values are checked before the first write, so a refused address does not leave a new
    // name behind.
    if (auto problem = identity_problem(identity)) return std::unexpected(*problem);
    const std::array<std::pair<const char*, std::string>, 2> values = {
        std::pair{"user.name", trimmed(identity.name)}, std::pair{"user.email", trimmed(identity.email)}};
    for (const auto& [key, value] : values) {
        std::vector<std::string> args = {"config"};
        if (scope == IdentityScope::User) args.push_back("--global");
        args.insert(args.end(), {"--", key, value});
        // The first failure ends the loop and goes back to the caller as git gave it.
        if (auto set = run_git(GitKind::Change, folder, args); !set) return set;
    }
    return std::string();
}

// Searches for the phrases anywhere in the message, since git surrounds them with further lines.
// The comparison is case-sensitive.
bool identity_unknown(std::string_view message) {
    for (std::string_view words : {kIdentityMissing, std::string_view("Author identity unknown"),
                                   std::string_view("Committer identity unknown"),
                                   std::string_view("Please tell me who you are"),
                                   std::string_view("unable to auto-detect email address"),
                                   std::string_view("empty ident name")})
        if (message.find(words) != std::string_view::npos) return true;
    return false;
}

}  // namespace git
