// The services a project's files propose, and one folder's run command.
#include "space/services/detect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/projectfile.h"
#include "plat/search_path.h"
#include "space/services/python.h"
#include "space/vaults/manifest.h"
#include "tests/app/tempdir.h"
#include "tests/core/outside_fixture.h"

namespace {

using services::RunCommand;
using services::ServiceRecord;

// One entry to create in a test project. The path is UTF-8 and relative to the project folder, the
// text is written byte for byte, and for a folder entry the text is ignored.
struct File {
    std::string path;
    std::string text;
};

// A project folder holding the given files (and folders, for a path ending in "/").
struct Project {
    // Held by value, so the folder object lives as long as the Project. Keep the Project in scope
    // while detection reads from it.
    TempDir dir;
    // Creates the entries in list order. Detection looks at real files, so each expected service
    // below follows from what stands on disk once this returns.
    explicit Project(const std::vector<File>& files) {
        for (const File& file : files) {
            const auto path = dir.path / core::path_from_utf8(file.path);
            // The test is on the text, not on the converted path, so "index.html/" makes a folder
            // with a file's name. The continue matters: a file can't be opened for writing where a
            // folder stands.
            if (file.path.ends_with('/')) {
                std::filesystem::create_directories(path);
                continue;
            }
            // An output stream makes no folders: without this, "web/package.json" would fail to
            // open and write nothing, with no error. For a file at the root the parent exists
            // already and the call does nothing.
            std::filesystem::create_directories(path.parent_path());
            // Binary mode keeps "\n" as one byte on every system. The stream is a temporary, so it
            // is closed at the end of this statement and the file is complete before detection
            // opens it. An empty text still leaves an empty file, which is enough for lock files.
            std::ofstream(path, std::ios::binary) << file.text;
        }
    }
    std::string root() const { return core::path_to_utf8(dir.path); }
};

// The interpreter detection names on this machine's PATH ("python3" on a
// stock Debian): its choice is tested with PATHs of its own.
const std::string python = services::python_command_word(plat::refreshed_path());

// Builds an expected record with the folder relative to the project root, "" being the root
// itself. An empty build means that no build command is proposed, and the fields not set here keep
// their defaults.
ServiceRecord service(std::string name, std::string dir, std::string cmd, std::string build = "") {
    ServiceRecord record;
    record.name = std::move(name);
    record.dir = std::move(dir);
    record.cmd = std::move(cmd);
    record.build = std::move(build);
    return record;
}

// The expected record for a static site: the folder and the site flag are set, and the command
// stays empty because nothing is run from one.
ServiceRecord site(std::string dir) {
    ServiceRecord record;
    record.name = "Site";
    record.dir = std::move(dir);
    record.site = true;
    return record;
}

// With all three scripts, dev gives the run command, while build and start are joined with "&&"
// into the build command.
const std::string kDevBuildStart = R"({"scripts": {"dev": "vite", "build": "vite build", "start": "node server.js"}})";

TEST(DetectServices, a_pnpm_lock_in_web_runs_the_frontend_with_pnpm) {
    // The lock file is empty: its presence picks the manager, not its content.
    Project project({{"web/package.json", kDevBuildStart}, {"web/pnpm-lock.yaml", ""}});
    EXPECT_EQ(services::detect_services(project.root()),
              std::vector{service("Frontend", "web", "pnpm dev", "pnpm build && pnpm start")});
}

// The manager is chosen from the lock file beside the package.json that is used. Here that folder
// is web, so the lock one level up has no say and npm, the default, stays.
TEST(DetectServices, a_lock_only_at_the_root_leaves_the_frontend_on_npm) {
    Project project({{"web/package.json", kDevBuildStart}, {"pnpm-lock.yaml", ""}});
    EXPECT_EQ(services::detect_services(project.root()),
              std::vector{service("Frontend", "web", "npm run dev", "npm run build && npm start")});
}

// The JSON is cut off in the middle. A parse failure counts as no command from this file, not as
// an error, so the search goes on to go.mod. A lone service at the root is named "App" and has an
// empty folder.
TEST(DetectServices, a_broken_package_json_falls_to_go_mod) {
    Project project({{"package.json", R"({"scripts": {"dev": )"}, {"go.mod", "module x\n"}});
    EXPECT_EQ(services::detect_services(project.root()), std::vector{service("App", "", "go run .")});
}

TEST(DetectServices, an_index_html_at_the_root_beats_dist) {
    Project project({{"index.html", "<p>"}, {"dist/index.html", "<p>"}});
    EXPECT_EQ(services::detect_services(project.root()), std::vector{site("")});
}

// Covers how folders are paired and named. A root app is "App" when alone, but takes the missing
// role beside a frontend or backend folder: with frontend/ found, a root main.py becomes
// "Backend". With both roles filled by folders, the root's Cargo.toml is left out.
TEST(DetectServices, which_folders_give_which_services) {
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<ServiceRecord> services;
    };
    const std::string dev = R"({"scripts": {"dev": "vite"}})";
    // The order of the expected records counts too, since vectors are compared element by element:
    // the frontend comes before the backend, even where the frontend is the root.
    const std::vector<Case> cases = {
        {"nothing recognised", {{"README.md", "hi"}}, {}},
        {"a docs folder is no site", {{"docs/index.html", "<p>"}}, {}},
        {"a site in public", {{"public/index.html", "<p>"}}, {site("public")}},
        {"index.html as a folder is not present", {{"index.html/", ""}, {"www/index.html", ""}}, {site("www")}},
        {"frontend and a root app: the root is the backend",
         {{"frontend/package.json", dev}, {"main.py", ""}},
         {service("Frontend", "frontend", "npm run dev"), service("Backend", "", python + " main.py")}},
        {"frontend and backend folders leave the root out",
         {{"client/package.json", dev}, {"api/go.mod", ""}, {"Cargo.toml", ""}},
         {service("Frontend", "client", "npm run dev"), service("Backend", "api", "go run .")}},
        {"a backend folder and a root app: the root is the frontend",
         {{"server/Cargo.toml", ""}, {"package.json", R"({"scripts": {"start": "node ."}})"}},
         {service("Frontend", "", "npm start"), service("Backend", "server", "cargo run", "cargo run --release")}},
        {"only a backend folder", {{"apps/server/manage.py", ""}},
         {service("Backend", "apps/server", python + " manage.py runserver")}},
        {"the first frontend folder of the list wins",
         {{"apps/web/package.json", dev}, {"ui/go.mod", ""}},
         {service("Frontend", "ui", "go run .")}},
        {"a folder without a command is passed over",
         {{"frontend/README.md", ""}, {"web/go.mod", ""}},
         {service("Frontend", "web", "go run .")}},
        {"a run command beats a static site",
         {{"index.html", ""}, {"app.py", ""}},
         {service("App", "", python + " app.py")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built inside the loop, so each row gets a folder object of its own and no file of an
        // earlier row can change the result.
        Project project(c.files);
        EXPECT_EQ(services::detect_services(project.root()), c.services);
    }
}

// Tests one folder without the naming of services. nullopt means that no file gave a command,
// which differs from a RunCommand whose second text is empty: that one runs but has no build
// command.
TEST(DetectRunCommand, the_first_recognised_file_gives_the_command) {
    struct Case {
        const char* what;
        std::vector<File> files;
        std::optional<RunCommand> command;
    };
    // Commands carry script names, not their bodies: dev "a", build "b" and preview "c" beside
    // yarn.lock give "yarn dev" and "yarn build && yarn preview". In these rows a package.json
    // gives the second text only when dev and build are both there with something to serve the
    // result; start with build alone gives none.
    const std::vector<Case> cases = {
        {"only start", {{"package.json", R"({"scripts": {"start": "node ."}})"}}, RunCommand{"npm start", ""}},
        {"dev and preview without build",
         {{"package.json", R"({"scripts": {"dev": "vite", "preview": "vite preview"}})"}},
         RunCommand{"npm run dev", ""}},
        {"dev, build and preview",
         {{"package.json", R"({"scripts": {"dev": "a", "build": "b", "preview": "c"}})"}, {"yarn.lock", ""}},
         RunCommand{"yarn dev", "yarn build && yarn preview"}},
        {"start with build gives no build command",
         {{"package.json", R"({"scripts": {"start": "a", "build": "b"}})"}},
         RunCommand{"npm start", ""}},
        {"serve with bun", {{"package.json", R"({"scripts": {"serve": "x"}})"}, {"bun.lockb", ""}},
         RunCommand{"bun run serve", ""}},
        {"a script that is not a string is passed over",
         {{"package.json", R"({"scripts": {"dev": 1, "start": "node ."}})"}},
         RunCommand{"npm start", ""}},
        {"no known script falls to Cargo.toml",
         {{"package.json", R"({"scripts": {"test": "jest"}})"}, {"Cargo.toml", ""}},
         RunCommand{"cargo run", "cargo run --release"}},
        {"scripts that are not an object", {{"package.json", R"({"scripts": ["dev"]})"}}, std::nullopt},
        {"a package.json array", {{"package.json", "[]"}, {"go.mod", ""}}, RunCommand{"go run .", ""}},
        {"deno dev task", {{"deno.json", R"({"tasks": {"start": "a", "dev": "b"}})"}}, RunCommand{"deno task dev", ""}},
        {"deno start task", {{"deno.json", R"({"tasks": {"start": "a"}})"}}, RunCommand{"deno task start", ""}},
        {"deno without a task goes on", {{"deno.json", R"({"tasks": {}})"}, {"app.py", ""}},
         RunCommand{python + " app.py", ""}},
        {"manage.py keeps python beside uv.lock", {{"manage.py", ""}, {"uv.lock", ""}},
         RunCommand{python + " manage.py runserver", ""}},
        {"main.py with uv.lock", {{"main.py", ""}, {"app.py", ""}, {"uv.lock", ""}}, RunCommand{"uv run main.py", ""}},
        {"only app.py", {{"app.py", ""}}, RunCommand{python + " app.py", ""}},
        {"nothing", {{"notes.txt", ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project(c.files);
        EXPECT_EQ(services::detect_run_command(project.root()), c.command);
    }
}

// npm has a short form for start but needs "run" for dev. bun gets "run" even for start, while
// pnpm and yarn take the script name directly.
TEST(PackageScriptCommand, each_manager_runs_a_script_its_own_way) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"npm", "start", "npm start"}, {"npm", "dev", "npm run dev"},   {"bun", "start", "bun run start"},
        {"pnpm", "dev", "pnpm dev"},   {"yarn", "start", "yarn start"},
    };
    for (const auto& [manager, script, command] : cases)
        EXPECT_EQ(services::package_script_command(manager, script), command) << manager << " " << script;
}

}  // namespace

TEST(DetectServices, a_run_file_the_project_reader_refuses_proposes_nothing_and_is_named) {
    // Holds both "scripts" and "tasks", so the same text would give a command as package.json and
    // as deno.json. An empty result therefore comes from the refusal, not from a file with nothing
    // to run.
    const std::string dev = R"({"scripts": {"dev": "vite"}, "tasks": {"dev": "deno run main.ts"}})";
    struct Case {
        const char* path;  // where the link or the large file is
        bool link;         // a link to a file outside, else a file past the limit
        // The reason expected inside the brackets of the message. It is built from the core
        // constants and functions, so the limit and wording aren't written out a second time here.
        std::string why;
    };
    const Case cases[] = {
        {"package.json", true, std::string(core::kLeadsOutsideProject)},
        {"deno.json", true, std::string(core::kLeadsOutsideProject)},
        {"web/package.json", true, std::string(core::kLeadsOutsideProject)},
        {"package.json", false, core::too_large_text(vaults::kMaxManifestBytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The web folder is made first, because the link at web/package.json needs a parent. The
        // vector type is spelled out so that the single braced entry can only be read as a list of
        // files.
        Project project(std::vector<File>{{"web/", ""}});
        const std::filesystem::path at = project.dir.path / c.path;
        OutsideFile outside(dev);
        if (c.link) {
            if (!plant_link(outside.path(), at)) GTEST_SKIP() << "the system made no symbolic link here";
        } else {
            std::ofstream(at, std::ios::binary) << dev;
            // One byte past the limit is the smallest size that must be refused. The stream above
            // is closed by now, so no buffered text is written after the file has grown.
            std::filesystem::resize_file(at, vaults::kMaxManifestBytes + 1);  // sparse
        }
        EXPECT_EQ(services::detect_services(project.root()), std::vector<ServiceRecord>{});
        // An empty proposal alone would look like a project with nothing to run. The refused file
        // must also be named, by its path relative to the project and with the reason.
        EXPECT_EQ(services::unread_run_files(project.root()),
                  std::vector<std::string>{std::string(c.path) + " was not read (" + c.why +
                                           "); what runs in the project is found without it"});
    }
}

// Here the link is the folder, and the package.json in it is an ordinary file. Checking only
// whether the file itself is a link would miss this case.
TEST(DetectServices, a_folder_that_leads_out_of_the_project_is_not_read_through) {
    Project project(std::vector<File>{});
    OutsideFile outside(R"({"scripts": {"dev": "vite"}})");
    // The copy gives the outside text the name detection looks for. Without it web would hold no
    // package.json, and the empty result would prove nothing.
    std::filesystem::copy_file(outside.path(), outside.folder() / "package.json");
    if (!plant_link(outside.folder(), project.dir.path / "web")) GTEST_SKIP() << "the system made no symbolic link here";
    EXPECT_EQ(services::detect_services(project.root()), std::vector<ServiceRecord>{});
}
