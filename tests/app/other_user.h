#pragma once
// A second local user of this machine, for tests of what another user can
// reach: the account "tessaloo-peer", made once when the test runs as root
// and the system has useradd. Commands run as that user through runuser.
// Linux only.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <expected>
#include <string>

#include "plat/piped.h"

struct OtherUser {
    std::string name;
    uid_t uid = 0;
};

inline constexpr const char* kOtherUserName = "tessaloo-peer";

// The other user, or why there is none (the skip reason).
inline std::expected<OtherUser, std::string> other_local_user() {
    auto found = [] () -> std::expected<OtherUser, std::string> {
        if (const passwd* entry = ::getpwnam(kOtherUserName)) return OtherUser{kOtherUserName, entry->pw_uid};
        return std::unexpected(std::string("no user ") + kOtherUserName);
    };
    if (auto there = found()) return there;
    if (::geteuid() != 0) return std::unexpected(std::string("a second local user needs root to be made"));
    if (::access("/usr/sbin/useradd", X_OK) != 0 || ::access("/usr/sbin/runuser", X_OK) != 0)
        return std::unexpected(std::string("the system has no useradd or runuser"));
    // Two tests at once may both try: the loser's failure is fine when the user is there.
    (void)std::system((std::string("/usr/sbin/useradd --system --no-create-home --shell /usr/sbin/nologin ") +
                       kOtherUserName + " >/dev/null 2>&1")
                          .c_str());
    return found();
}

// The exit status of `/bin/sh -c command` run as the other user (-1 when it
// could not be run).
inline int run_as_other_user(const OtherUser& user, const std::string& command) {
    std::string quoted = "'";
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const int status = std::system(("/usr/sbin/runuser -u " + user.name + " -- /bin/sh -c " + quoted).c_str());
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `command` started as the other user with its output piped, for one that
// keeps running (a listener); ending the launch's job ends it.
inline plat::PipedLaunch launch_as_other_user(const OtherUser& user, const std::string& command) {
    plat::PipedLaunch launch;
    launch.program = "/usr/sbin/runuser";
    launch.args = {"-u", user.name, "--", "/bin/sh", "-c", command};
    launch.null_input = true;
    return launch;
}
