/*
 * Checks cloning from request to result, and the sign-ins kept for it. clone_repository returns
 * one of Cloned, CloneFailed, CloneCancelled or SignInNeeded, and the tests look at both that
 * outcome and what is left on disk. Many clones read a local bare repository behind a rewritten
 * https address, some swap git for a shell script that gives exact output and exit codes, and the
 * last talks to a real HTTPS server. For a kept sign-in the order is load_sign_in,
 * clone_repository, then keep_sign_in_after_clone with the result, which decides whether the
 * stored one is saved, left or removed.
 */
#include "space/git/clone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "plat/search_path.h"
#include "repo_fixture.h"

namespace {

// A bare repository with one commit, reached through an https address that
// the test's git configuration points at it.
constexpr std::string_view kAddress = "https://example.test/team/app.git";

void make_bare_origin(GitSandbox& box) {
    // The new section is added to the text already in gitconfig, because writing the file replaces
    // it and the earlier settings are still needed. With insteadOf, git swaps the address for the
    // path of origin.git, so the request looks like https while no network is used.
    box.make_project();
    box.make_origin();
    box.write("gitconfig", box.read("gitconfig") + "[url \"" + box.path("origin.git") + "\"]\n\tinsteadOf = " +
                               std::string(kAddress) + "\n");
}

// Sealing keeps its key in this settings folder, which the askpass program
// started by git reads too.
class ScopedSettings {
public:
    // The initializer runs before the body, so the old value is read before it is overwritten. An
    // unset variable is held as nullopt, which differs from an empty one.
    explicit ScopedSettings(const std::string& dir) : old_(plat::env("TESSALOO_DIR")) {
        plat::set_env("TESSALOO_DIR", dir);
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run later.
    ~ScopedSettings() { plat::set_env("TESSALOO_DIR", old_); }

private:
    std::optional<std::string> old_;
};

// Sign-in, settings folder and askpass program keep their defaults; a test that needs them sets
// them on the returned request.
git::CloneRequest request_into(const std::string& target) {
    git::CloneRequest request;
    request.address = std::string(kAddress);
    request.target = target;
    request.host = "example.test";
    request.https = true;
    return request;
}

}  // namespace

TEST(CloneRepository, clones_a_local_bare_repository) {
    GitSandbox box;
    make_bare_origin(box);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // The callback's result says whether to go on: true continues, false cancels the clone.
    auto result = git::clone_repository(request_into(box.path("copy")), cancel, [](const auto&) { return true; });
    ASSERT_TRUE(std::holds_alternative<git::Cloned>(result));
    EXPECT_EQ(std::get<git::Cloned>(result).target, box.path("copy"));
    EXPECT_EQ(box.read("copy/a.txt"), "one\n");
}

TEST(CloneRepository, refuses_a_folder_that_holds_files_and_leaves_it_alone) {
    GitSandbox box;
    make_bare_origin(box);
    box.write("busy/mine.txt", "keep me\n");
    // Neither a cancel flag nor a progress callback is given; a clone works without both.
    auto result = git::clone_repository(request_into(box.path("busy")), nullptr, {});
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
    EXPECT_NE(std::get<git::CloneFailed>(result).message.find("already holds files"), std::string::npos);
    // The refusal must come before any cleanup, since removing what a failed clone left would take
    // the user's file with it.
    EXPECT_EQ(box.read("busy/mine.txt"), "keep me\n");
}

TEST(CloneRepository, a_failure_removes_the_folder_it_made_and_says_why) {
    GitSandbox box;
    git::CloneRequest request = request_into(box.path("nothing"));
    // A path to a repository that does not exist makes git fail by itself, without a network.
    request.address = box.path("missing.git");
    request.https = false;
    auto result = git::clone_repository(request, nullptr, {});
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
    EXPECT_FALSE(std::get<git::CloneFailed>(result).message.empty());
    EXPECT_FALSE(box.exists("nothing"));
}

TEST(CloneRepository, a_cancelled_clone_empties_the_folder_that_was_there) {
    GitSandbox box;
    std::filesystem::create_directories(box.path("empty"));
    // A git that never finishes on its own: it only prints progress.
    box.write("bin/git", "#!/bin/sh\nfor target; do :; done\ncase \"$target\" in /*) ;; *) exit 1 ;; esac\nmkdir -p \"$target/.git\"\nwhile true; do echo 'Receiving objects:  10% (1/10)' >&2; sleep 0.1; done\n");
    // A newly written file has no execute bit, and without it the script could not run in place of
    // git.
    std::filesystem::permissions(box.path("bin/git"), std::filesystem::perms::owner_all);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::vector<git::CloneProgress> seen;
    // The callback raises the flag on the first report but still returns true, so the flag alone
    // has to stop the clone.
    auto result = git::clone_repository(request_into(box.path("empty")), cancel, [&](const git::CloneProgress& p) {
        seen.push_back(p);
        cancel->store(true);
        return true;
    });
    EXPECT_TRUE(std::holds_alternative<git::CloneCancelled>(result));
    // The script prints progress every 0.1 seconds, so one entry shows that no report is passed on
    // once the flag is up.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].percent, 10);
    EXPECT_TRUE(box.exists("empty"));
    // The script made a .git folder in the target. That goes, while the folder itself stays
    // because it was there before the clone.
    EXPECT_TRUE(std::filesystem::is_empty(box.path("empty")));
}

TEST(CloneSignIn, a_kept_sign_in_reads_back_and_a_broken_one_gives_none) {
    GitSandbox box;
    // The host holds a colon and the token a line feed, so neither the file name nor the stored
    // form may break on such characters.
    ASSERT_TRUE(git::save_sign_in(box.root(), "host:8443", git::TokenSignIn{"me", "tok\nen"}));
    EXPECT_EQ(git::load_sign_in(box.root(), "host:8443"), git::SignIn(git::TokenSignIn{"me", "tok\nen"}));
    ASSERT_TRUE(git::save_sign_in(box.root(), "other", git::KeySignIn{"/home/me/.ssh/id"}));
    EXPECT_EQ(git::load_sign_in(box.root(), "other"), git::SignIn(git::KeySignIn{"/home/me/.ssh/id"}));
    EXPECT_EQ(git::load_sign_in(box.root(), "never"), std::nullopt);
    // A sign-in lives in git-sign-in under the host's name with .sealed added, so this puts an
    // unreadable file where the host "bad" is looked up.
    box.write("git-sign-in/bad.sealed", "not sealed at all");
    // A damaged file gives the same answer as a host never saved, so the caller simply has no
    // sign-in.
    EXPECT_EQ(git::load_sign_in(box.root(), "bad"), std::nullopt);
}

namespace {

// Puts a script in place of git and clones with it, so a test can fix the exact output and exit
// code. The script stays in bin/git until it is removed or overwritten.
git::CloneResult clone_with_fake_git(GitSandbox& box, const std::string& script, const std::string& target) {
    box.write("bin/git", "#!/bin/sh\n" + script);
    std::filesystem::permissions(box.path("bin/git"), std::filesystem::perms::owner_all);
    return git::clone_repository(request_into(target), nullptr, {});
}

}  // namespace

TEST(CloneRepository, only_the_last_forty_lines_of_output_are_kept) {
    GitSandbox box;
    // The one "fatal:" line comes first; once the 41st line drops it, the
    // message is the last line.
    auto result = clone_with_fake_git(
        box, "echo 'fatal: the first line' >&2\ni=2\nwhile [ $i -le 41 ]; do echo \"line $i\" >&2; i=$((i+1)); done\nexit 1\n",
        box.path("copy"));
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
    EXPECT_EQ(std::get<git::CloneFailed>(result).message, "Line 41");

    result = clone_with_fake_git(
        box, "echo 'fatal: the first line' >&2\ni=2\nwhile [ $i -le 40 ]; do echo \"line $i\" >&2; i=$((i+1)); done\nexit 1\n",
        box.path("copy"));
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
    EXPECT_EQ(std::get<git::CloneFailed>(result).message, "The first line") << "forty lines are all kept";
}

TEST(CloneRepository, a_failed_clone_takes_away_what_it_made_and_the_next_try_clones_there) {
    struct Case {
        const char* what;
        bool existed;  // an empty folder was there before
    };
    // The sandbox is made inside the loop, so the second case does not see the folder or the
    // script of the first.
    for (const Case c : {Case{"a new folder", false}, Case{"an empty folder that was there", true}}) {
        SCOPED_TRACE(c.what);
        GitSandbox box;
        make_bare_origin(box);
        if (c.existed) std::filesystem::create_directories(box.path("copy"));
        // A git that makes the folder, writes into it, then fails. It takes
        // only an absolute target: any other call (a config read) must not
        // make folders where the test runs.
        auto result = clone_with_fake_git(
            box,
            "for target; do :; done\ncase \"$target\" in /*) ;; *) exit 1 ;; esac\nmkdir -p \"$target/.git/objects\" && echo half > \"$target/half.txt\"\n"
            "echo 'fatal: the remote hung up' >&2\nexit 128\n",
            box.path("copy"));
        ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
        EXPECT_EQ(std::get<git::CloneFailed>(result).message, "The remote hung up");
        EXPECT_EQ(box.exists("copy"), c.existed) << "a folder that was there stays, one it made goes";
        // is_empty throws on a path that does not exist, so it is asked only when the folder
        // should still be there.
        if (c.existed) {
            EXPECT_TRUE(std::filesystem::is_empty(box.path("copy")));
        }

        // With the real git again, the same folder takes the clone.
        std::filesystem::remove(box.path("bin/git"));
        // A leftover half.txt or .git would make this second try fail as a folder that already
        // holds files.
        result = git::clone_repository(request_into(box.path("copy")), nullptr, {});
        ASSERT_TRUE(std::holds_alternative<git::Cloned>(result));
        EXPECT_EQ(box.read("copy/a.txt"), "one\n");
    }
}

TEST(CloneRepository, a_cancelled_clone_removes_the_folder_it_made) {
    GitSandbox box;
    // The empty for loop leaves the last argument in $target, which for a clone is the target
    // folder; a call ending in anything but an absolute path exits with 1. The endless loop means
    // the test finishes only if the clone stops the process.
    box.write("bin/git", "#!/bin/sh\nfor target; do :; done\ncase \"$target\" in /*) ;; *) exit 1 ;; esac\nmkdir -p \"$target/.git\"\nwhile true; do echo 'Receiving objects:  10% (1/10)' >&2; sleep 0.1; done\n");
    std::filesystem::permissions(box.path("bin/git"), std::filesystem::perms::owner_all);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // The cancel flag is never raised here, so the false returned by the callback is what cancels.
    auto result = git::clone_repository(request_into(box.path("fresh")), cancel, [&](const git::CloneProgress&) {
        return false;  // the UI is gone
    });
    EXPECT_TRUE(std::holds_alternative<git::CloneCancelled>(result));
    // Unlike the empty folder in the earlier cancel test, this one did not exist before, so it
    // goes completely.
    EXPECT_FALSE(box.exists("fresh"));
}

TEST(CloneSignIn, a_key_path_never_runs_a_command) {
    GitSandbox box;
    // Each key path below carries a command that would create this file, so its presence means a
    // shell ran part of the path.
    const std::string marker = box.path("ran");
    // The four forms try double quotes around $(...), backticks, a single quote that would end
    // single quoting, and a double quote followed by semicolons. Quoting that copes with just one
    // kind of quote would let another form through.
    const std::string paths[] = {
        box.path("k") + "/\"$(touch " + marker + ")\"",
        box.path("k") + "/`touch " + marker + "`",
        box.path("k") + "/it's'$(touch " + marker + ")'",
        box.path("k") + "/a\" ; touch " + marker + " ; \"",
    };
    for (const std::string& key : paths) {
        git::CloneRequest request = request_into(box.path("copy"));
        request.address = "ssh://git@127.0.0.1:1/team/app.git";  // a closed loopback port
        request.https = false;
        request.sign_in = git::KeySignIn{key};
        auto result = git::clone_repository(request, nullptr, {});
        // Nothing listens on that port, so the clone cannot succeed; what matters is how it fails,
        // with no marker file and no target folder left.
        EXPECT_FALSE(std::holds_alternative<git::Cloned>(result)) << key;
        EXPECT_FALSE(box.exists("ran")) << key;
        EXPECT_FALSE(box.exists("copy")) << key;
    }
}

TEST(CloneSignIn, a_typed_sign_in_is_kept_after_a_clone_and_a_refused_kept_one_is_removed) {
    GitSandbox box;
    // Declared after box, so it is destroyed first and the variable is restored before the sandbox
    // goes.
    ScopedSettings settings(box.path("settings"));
    git::CloneRequest request = request_into(box.path("copy"));
    request.settings_dir = box.path("settings");
    request.sign_in = git::TokenSignIn{"me", "first"};
    // remember gives the sign-in's origin: true for one just typed, to be saved if the clone
    // works; false for one read from the kept file, to be removed if the server refuses it.
    request.remember = true;
    git::keep_sign_in_after_clone(request, git::SignInNeeded{true, true});
    EXPECT_EQ(git::load_sign_in(request.settings_dir, request.host), std::nullopt) << "only a clone that worked keeps it";
    git::keep_sign_in_after_clone(request, git::Cloned{request.target});
    EXPECT_EQ(git::load_sign_in(request.settings_dir, request.host), git::SignIn(git::TokenSignIn{"me", "first"}));
    request.remember = false;  // loaded from the kept file
    // A network failure says nothing about whether the sign-in is good, so the kept one must
    // survive it.
    git::keep_sign_in_after_clone(request, git::CloneFailed{"the network is down"});
    EXPECT_TRUE(git::load_sign_in(request.settings_dir, request.host)) << "another failure keeps it";
    git::keep_sign_in_after_clone(request, git::SignInNeeded{true, true});
    EXPECT_EQ(git::load_sign_in(request.settings_dir, request.host), std::nullopt);
    // load_sign_in also gives nullopt for a file it cannot read, so the file itself is checked to
    // be gone.
    EXPECT_FALSE(box.exists("settings/git-sign-in/example.test.sealed"));
}

TEST(CloneRepository, clones_over_https_with_a_kept_token_answered_by_askpass) {
    auto python = plat::find_program_on_path("python3");
    auto openssl = plat::find_program_on_path("openssl");
    if (!python || !openssl) GTEST_SKIP() << "python3 and openssl are needed for the test's HTTPS server";
    const std::string askpass =
        core::path_to_utf8(core::path_from_utf8(plat::program_path()).parent_path() / "tessaloo");
    if (!std::filesystem::exists(askpass)) GTEST_SKIP() << "the tessaloo program is not built beside the tests";

    GitSandbox box;
    ScopedSettings settings(box.path("settings"));
    box.make_project();
    box.make_origin();
    // The server below only hands out files, so git needs the ref and pack lists that
    // update-server-info writes in order to find its way.
    box.sh("", "git --git-dir origin.git update-server-info");
    // The certificate is self-signed for localhost, with the name also in subjectAltName, where
    // TLS clients look for it. -nodes leaves the key without a passphrase, so the server can load
    // it unattended.
    box.sh("", "'" + *openssl + "' req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 "
               "-subj /CN=localhost -addext subjectAltName=DNS:localhost");
    ASSERT_TRUE(box.exists("cert.pem"));
    // A request without the expected Basic header gets 401 and WWW-Authenticate, which is what
    // makes git ask for a sign-in. Port 0 lets the system choose a free port, printed and flushed
    // at once because the test waits for it.
    box.write("server.py",
              "import base64, functools, http.server, ssl, sys\n"
              "root, cert, key, expected = sys.argv[1:5]\n"
              "want = 'Basic ' + base64.b64encode(expected.encode()).decode()\n"
              "class Handler(http.server.SimpleHTTPRequestHandler):\n"
              "    def do_GET(self):\n"
              "        if self.headers.get('Authorization') != want:\n"
              "            self.send_response(401)\n"
              "            self.send_header('WWW-Authenticate', 'Basic realm=\"test\"')\n"
              "            self.send_header('Content-Length', '0')\n"
              "            self.end_headers()\n"
              "            return\n"
              "        super().do_GET()\n"
              "    def log_message(self, *args):\n"
              "        pass\n"
              "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=root))\n"
              "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
              "context.load_cert_chain(cert, key)\n"
              "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
              "print(server.server_address[1], flush=True)\n"
              "server.serve_forever()\n");
    plat::PipedLaunch launch;
    launch.program = *python;
    // The order must match sys.argv[1:5] in the script: root, certificate, key, then the name and
    // token joined by a colon.
    launch.args = {box.path("server.py"), box.root(), box.path("cert.pem"), box.path("key.pem"), "git:s3cret-token"};
    auto server = plat::start_piped(launch);
    ASSERT_TRUE(server) << server.error().message;
    std::string port;
    char c = 0;
    while (true) {  // the server says its port once it listens
        // Read byte by byte up to the line feed, since the server keeps its output open and
        // waiting for the end of the stream would never finish. An error or an early end also
        // leaves the loop.
        auto got = plat::read_stream(server->output, &c, 1);
        if (!got || *got == 0 || c == '\n') break;
        port.push_back(c);
    }
    ASSERT_FALSE(port.empty()) << "the HTTPS server did not start";
    const std::string old_ca = plat::env("GIT_SSL_CAINFO").value_or("");
    // Git checks the server against this file; without it the self-signed certificate would be
    // refused before any sign-in was asked for.
    plat::set_env("GIT_SSL_CAINFO", box.path("cert.pem"));

    git::CloneRequest request;
    request.address = "https://localhost:" + port + "/origin.git";
    request.host = "localhost:" + port;
    request.https = true;
    request.settings_dir = box.path("settings");
    request.askpass_program = askpass;

    request.target = box.path("none");
    auto refused = git::clone_repository(request, nullptr, {});
    ASSERT_TRUE(std::holds_alternative<git::SignInNeeded>(refused));
    // had_sign_in separates "none was given" from "the one given was refused", as the next attempt
    // shows.
    EXPECT_FALSE(std::get<git::SignInNeeded>(refused).had_sign_in);
    EXPECT_FALSE(box.exists("none"));

    ASSERT_TRUE(git::save_sign_in(request.settings_dir, request.host, git::TokenSignIn{"", "wrong"}));
    request.sign_in = git::load_sign_in(request.settings_dir, request.host);
    ASSERT_TRUE(request.sign_in);
    request.target = box.path("wrong");
    auto wrong = git::clone_repository(request, nullptr, {});
    ASSERT_TRUE(std::holds_alternative<git::SignInNeeded>(wrong));
    EXPECT_TRUE(std::get<git::SignInNeeded>(wrong).had_sign_in);
    // remember was left unset on this request, so the sign-in counts as a kept one and the refusal
    // removes it.
    git::keep_sign_in_after_clone(request, wrong);
    EXPECT_EQ(git::load_sign_in(request.settings_dir, request.host), std::nullopt) << "a refused kept sign-in goes";

    // The name is empty while the server expects "git", so the clone succeeds only if "git" is
    // sent when no name was stored.
    ASSERT_TRUE(git::save_sign_in(request.settings_dir, request.host, git::TokenSignIn{"", "s3cret-token"}));
    request.sign_in = git::load_sign_in(request.settings_dir, request.host);
    request.target = box.path("copy");
    auto cloned = git::clone_repository(request, nullptr, {});
    // Restored before the next ASSERT, which returns from the test at once if it fails.
    plat::set_env("GIT_SSL_CAINFO", old_ca.empty() ? std::nullopt : std::optional<std::string>(old_ca));
    ASSERT_TRUE(std::holds_alternative<git::Cloned>(cloned));
    EXPECT_EQ(box.read("copy/a.txt"), "one\n");
    // Git writes the remote's address into .git/config, so a token placed in the address would end
    // up on disk.
    EXPECT_EQ(box.read("copy/.git/config").find("s3cret-token"), std::string::npos) << "the token is not written";
}
