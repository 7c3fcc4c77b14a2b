// The services list: its words and colours, and its rows and dialogs in
// headless frames.
#include "space/services/servicerows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "core/text.h"
#include "tests/core/project_fixture.h"
#include "tests/space/services/pump.h"
#include "tests/space/views/frames.h"
#include "space/services/lines.h"
#include "space/services/servicetext.h"
#include "space/pg/dialogs.h"

namespace services {
namespace {

// Makes an entry that belongs to no store, with an empty log and no address, for the functions
// that need nothing but the entry. The default exit code of -1 counts as a failure once the state
// is Exited, so a test of a clean end has to pass 0.
services::ServiceEntry entry_of(std::string name, services::RunState state, std::int32_t exit_code = -1) {
    services::ServiceEntry e;
    e.record.name = std::move(name);
    e.record.cmd = "npm run dev";
    e.state = state;
    e.exit_code = exit_code;
    return e;
}

TEST(ServiceText, status_colours) {
    using services::RunState;
    const services::ProjectPostgres none;
    services::ServiceEntry ready = entry_of("web", RunState::Running);
    // Ready is a flag beside the state, not a state of its own: the same Running entry has colour
    // 15 with the flag and 16 without it.
    ready.ready = true;
    struct Case {
        services::ServiceEntry entry;
        std::uint8_t colour;
    };
    const Case cases[] = {{entry_of("web", RunState::Idle), 6},       {ready, 15},
                          {entry_of("web", RunState::Running), 16},   {entry_of("web", RunState::Exited, 0), 6},
                          {entry_of("web", RunState::Exited, 1), 17}, {entry_of("web", RunState::Exited, -1), 17}};
    for (const Case& c : cases) EXPECT_EQ(service_status_colour(c.entry, none), c.colour) << c.entry.record.name;

    services::ServiceEntry pg = entry_of("Postgres", RunState::Exited, 1);
    // Having these settings is what makes the row a Postgres one. The steps below empty the
    // version and then the database name, and the word changes with each.
    pg.record.postgres = services::PostgresSettings{"16", "app", 5432, 1};
    EXPECT_EQ(postgres_state_word(pg, none), (ColouredWord{"Exited 1", 17}));
    EXPECT_EQ(service_status_colour(pg, none), 17);
    pg.state = RunState::Idle;
    EXPECT_EQ(postgres_state_word(pg, none), (ColouredWord{"Stopped", 7}));
    pg.record.postgres->version.clear();
    EXPECT_EQ(postgres_state_word(pg, none), (ColouredWord{"Not installed", 7}));
    // A row that names a database of the program's is an install's, never
    // the user's own, even while the project names theirs.
    EXPECT_EQ(postgres_state_word(pg, {true, "", {}}), (ColouredWord{"Not installed", 7}));
    // With neither a version nor a database name the row is no longer an install of the program's,
    // so the project's own Postgres decides the word: "Yours" when the second field is empty,
    // "Stopped" when it holds "db".
    pg.record.postgres->db.clear();
    EXPECT_EQ(postgres_state_word(pg, {true, "", {}}), (ColouredWord{"Yours", 18}));
    EXPECT_EQ(postgres_state_word(pg, {true, "db", {}}), (ColouredWord{"Stopped", 7}));
}

// The reason is looked for in a fixed order within the last run: the last error line, then a
// warning, then the last line that is not blank. An exit code of 0 gives no reason, whatever the
// log holds.
TEST(ServiceText, an_exit_with_an_error_is_told_in_the_services_own_words) {
    using services::RunState;
    struct Line {
        std::uint8_t level;
        std::string text;
    };
    struct Case {
        const char* what;
        std::vector<Line> log;
        std::int32_t exit_code;
        std::optional<std::string> reason;
    };
    // The note beginning with "$" marks where a run starts. Lines before the last such note belong
    // to an earlier run and must not explain this one.
    const Line start{kLevelNote, "$ python app.py"};
    // The closing line has the error level too and comes last, yet it must not be taken as the
    // reason, since it only repeats the exit code. In the first case the ModuleNotFoundError line
    // before it wins, without its two trailing blanks.
    const Line end{kLevelError, "Exited with code 1"};
    const std::vector<Case> cases = {
        {"the last error line",
         {start, {kLevelOutput, "Traceback (most recent call last):"}, {kLevelError, "ImportError: one"},
          {kLevelError, "ModuleNotFoundError: No module named 'flask'  "}, {kLevelOutput, "bye"}, end},
         1, "ModuleNotFoundError: No module named 'flask'"},
        {"a warning when no error", {start, {kLevelWarning, "warning: port taken"}, {kLevelOutput, "x"}, end}, 1,
         "warning: port taken"},
        {"the last line when it names nothing", {start, {kLevelOutput, "sh: 1: python: not found"}, end}, 127,
         "sh: 1: python: not found"},
        {"an earlier run's error is not this run's",
         {{kLevelNote, "$ old"}, {kLevelError, "old failure"}, end, start, {kLevelOutput, "   "}, end}, 1,
         std::nullopt},
        {"an end without error", {start, {kLevelError, "error: harmless"}, {kLevelNote, "Exited with code 0"}}, 0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services::ServiceEntry e = entry_of("api", RunState::Exited, c.exit_code);
        for (const Line& line : c.log) append_log_line(e, line.level, line.text);
        EXPECT_EQ(exit_reason_line(e), c.reason);
        // The exit words depend on the code alone: the case whose older error is skipped has no
        // reason but still has its words, and the one that ended with 0 has neither.
        EXPECT_EQ(exit_words(e).has_value(), c.exit_code != 0);
    }
    EXPECT_EQ(exit_words(entry_of("api", RunState::Exited, 1)), "Exited with code 1");
    // The entry holds exit code -1 here, but a service that is still running has not exited, so
    // the code is not put into words.
    EXPECT_EQ(exit_words(entry_of("api", RunState::Running)), std::nullopt);
}

// Here the levels are not given by hand but come from line_level, so the test covers both steps
// together: how a line of output is graded, and which graded line is then picked as the reason.
TEST(ServiceText, a_crash_is_told_by_the_line_naming_its_error_not_its_last_stack_frame) {
    struct Case {
        const char* what;
        const char* output;  // as the runtime printed it on its error pipe
        std::string reason;
    };
    // In the node cases the message is followed by stack frames, fields of the error object and
    // the version line, so taking the last line would be wrong. Python puts its message last. Rust
    // prints two error lines, and the later one, which sums up the build, is expected.
    const Case cases[] = {
        {"node, a port already taken",
         "node:events:502\n      throw er; // Unhandled 'error' event\n      ^\n\n"
         "Error: listen EADDRINUSE: address already in use :::3000\n"
         "    at Server.setupListenHandle [as _listen2] (node:net:1908:16)\n"
         "    at listenInCluster (node:net:1965:12)\n    at Server.listen (node:net:2067:7)\n"
         "    at process.processTicksAndRejections (node:internal/process/task_queues:81:21)\n"
         "Emitted 'error' event on Server instance at:\n    at emitErrorNT (node:net:1944:8)\n"
         "    at process.processTicksAndRejections (node:internal/process/task_queues:82:21) {\n"
         "  code: 'EADDRINUSE',\n  errno: -98,\n  syscall: 'listen',\n  address: '::',\n  port: 3000\n}\n\n"
         "Node.js v20.20.2\n",
         "Error: listen EADDRINUSE: address already in use :::3000"},
        {"node, a package that is not installed",
         "node:internal/modules/esm/resolve:873\n"
         "  throw new ERR_MODULE_NOT_FOUND(packageName, fileURLToPath(base), null);\n        ^\n\n"
         "Error [ERR_MODULE_NOT_FOUND]: Cannot find package 'express' imported from /app/server.js\n"
         "    at packageResolve (node:internal/modules/esm/resolve:873:9)\n"
         "    at importModuleDynamicallyWrapper (node:internal/vm/module:434:21) {\n"
         "  code: 'ERR_MODULE_NOT_FOUND'\n}\n\nNode.js v20.20.2\n",
         "Error [ERR_MODULE_NOT_FOUND]: Cannot find package 'express' imported from /app/server.js"},
        {"node, a syntax error",
         "/app/b.js:1\nconst x = ;\n          ^\n\nSyntaxError: Unexpected token ';'\n"
         "    at wrapSafe (node:internal/modules/cjs/loader:1464:18)\n"
         "    at node:internal/main/run_main_module:28:49\n\nNode.js v20.20.2\n",
         "SyntaxError: Unexpected token ';'"},
        {"python, the last line of its traceback",
         "Traceback (most recent call last):\n  File \"/app/a.py\", line 4, in <module>\n    f()\n"
         "  File \"/usr/lib/python3.11/json/decoder.py\", line 353, in raw_decode\n"
         "    obj, end = self.scan_once(s, idx)\n               ^^^^^^^^^^^^^^^^^^^^^^\n"
         "json.decoder.JSONDecodeError: Expecting property name enclosed in double quotes: line 1 column 2 (char 1)\n",
         "json.decoder.JSONDecodeError: Expecting property name enclosed in double quotes: line 1 column 2 (char 1)"},
        {"python, an exception without a message",
         "Traceback (most recent call last):\n  File \"/app/main.py\", line 9, in <module>\n    serve()\n"
         "KeyboardInterrupt\n",
         "KeyboardInterrupt"},
        {"rust, the build's last error",
         "   Compiling app v0.1.0 (/app)\nerror[E0425]: cannot find value `x` in this scope\n --> src/main.rs:2:5\n"
         "  |\n2 |     x\n  |     ^ not found in this scope\n\n"
         "For more information about this error, try `rustc --explain E0425`.\n"
         "error: could not compile `app` (bin \"app\") due to 1 previous error\n",
         "error: could not compile `app` (bin \"app\") due to 1 previous error"},
        {"no line names it: the last error line that is not a frame",
         "panic: runtime error: index out of range [3] with length 1\n\ngoroutine 1 [running]:\n"
         "main.main()\n\t/app/main.go:6 +0x1d\nexit status 2\n",
         "panic: runtime error: index out of range [3] with length 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services::ServiceEntry e = entry_of("api", RunState::Exited, 1);
        append_log_line(e, kLevelNote, "$ npm run dev");
        std::string_view rest = c.output;
        // Feeds the output in line by line, as separate log entries. A last piece without a
        // newline is still logged, because substr with npos as its length takes all that is left.
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string line(rest.substr(0, end));
            // The case without a newline must be handled apart: npos + 1 wraps round to 0, so
            // substr would return the same text again and the loop would not end.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!core::is_blank(line)) append_log_line(e, line_level(line), line);
        }
        // The closing line is added after the output, as in the table of the test above, so the
        // choice has to pass over an error line that names no cause.
        append_log_line(e, kLevelError, "Exited with code 1");
        EXPECT_EQ(exit_reason_line(e), c.reason);
    }
}

// A failure that is recognised beats the order of the lines: the bind error is neither the first
// error nor the last line, yet the sentence about the taken port replaces them all.
TEST(ServiceText, a_postgres_that_ended_badly_says_why_in_plain_words) {
    services::ServiceEntry e = entry_of("Postgres", RunState::Exited, 1);
    e.record.postgres = services::PostgresSettings{"15.20", "shop", 5432, 0};
    append_log_line(e, kLevelNote, "$ postgres -p 5432 -h 127.0.0.1 (Postgres 15.20)");
    append_log_line(e, kLevelError, "FATAL:  lock file \"postmaster.pid\" already exists");
    append_log_line(e, kLevelError, "LOG:  could not bind IPv4 address \"127.0.0.1\": Address already in use");
    append_log_line(e, kLevelOutput, "LOG:  database system is shut down");
    EXPECT_EQ(exit_reason_line(e), "Its port is taken by another app. Run it again: tessaloo picks a free one.");

    // Without a known failure its own last error line stands.
    services::ServiceEntry plain = entry_of("Postgres", RunState::Exited, 1);
    // The settings are copied so that this entry counts as a Postgres row as well; otherwise the
    // test would only show how a plain service is handled. Its log has no "$" note, and the reason
    // is found all the same.
    plain.record.postgres = e.record.postgres;
    append_log_line(plain, kLevelError, "FATAL:  data directory has wrong ownership");
    EXPECT_EQ(exit_reason_line(plain), "FATAL:  data directory has wrong ownership");
}

// For a service that is no site the name decides: "Frontend" gets the button, while names that
// speak of an API, a backend or a worker do not. A site gets it whatever its name, as "My API"
// shows.
TEST(ServiceText, open_button_only_for_pages) {
    struct Case {
        std::string_view name;
        bool site, offers;
    };
    const Case cases[] = {{"Frontend", false, true}, {"API server", false, false}, {"Backend", false, false},
                          {"queue worker", false, false}, {"My API", true, true}, {"docs", true, true}};
    for (const Case& c : cases) {
        services::ServiceEntry e = entry_of(std::string(c.name), services::RunState::Running);
        e.record.site = c.site;
        e.url = "http://localhost:5173/";
        EXPECT_EQ(offers_open_button(e), c.offers) << c.name;
    }
    // An address left on an idle entry is not enough: the button needs a running service as well.
    services::ServiceEntry idle = entry_of("Frontend", services::RunState::Idle);
    idle.url = "http://localhost:5173/";
    EXPECT_FALSE(offers_open_button(idle));
}

TEST(ServiceText, status_words_and_hints) {
    services::ServiceEntry e = entry_of("web", services::RunState::Running);
    // Without a port and without a failed wait the hint explains why the row is not Ready yet.
    // Once not_answering is set the hint changes, and it names the port when one is passed in.
    StatusText quiet = service_status_text(e, std::nullopt);
    EXPECT_EQ(quiet.word, (ColouredWord{"Running", 6}));
    EXPECT_EQ(quiet.hint, "It hasn't said its port yet: it turns Ready once its port answers");
    e.not_answering = true;
    EXPECT_TRUE(service_status_text(e, 3000).hint.starts_with("Port 3000 didn't answer within 60 s."));
    EXPECT_TRUE(service_status_text(e, std::nullopt).hint.starts_with("Its port didn't answer"));
    e.url = "http://localhost:5173/app";
    EXPECT_EQ(shown_port(e), 5173);
}

// An empty folder stands for the project folder itself: a site then shows index.html alone and a
// command service shows "./". With "public" the site's text becomes "public/index.html".
TEST(ServiceText, folders_icons_and_hints) {
    services::ServiceRecord site;
    site.site = true;
    EXPECT_EQ(service_folder_text(site), "Static site \xC2\xB7 index.html");
    site.dir = "public";
    EXPECT_EQ(service_folder_text(site), "Static site \xC2\xB7 public/index.html");
    services::ServiceRecord root;
    EXPECT_EQ(service_folder_text(root), "./");
    // Only the name is set here, so the icon has to come from it.
    root.name = "Backend";
    EXPECT_EQ(service_icon(root), "\xEE\x85\x93");
    services::ServiceEntry both = entry_of("web", services::RunState::Idle);
    // With a build command beside the dev command the hint labels both, one to a line. The dev
    // command is the one entry_of puts in.
    both.record.build = "npm run build";
    EXPECT_EQ(service_row_hint(both, {}), "Dev: $ npm run dev\nBuild: $ npm run build");
}

// A project folder of its own with the folders web, server/api and a/b and
// the file notes.txt.
struct RowsProject {
    std::string path;
    // The folder is named after the running test, so this can only be built inside a test body,
    // and two of them alive at once in one test would share a folder. Tests that loop over cases
    // build theirs inside the loop, so one is gone before the next is made.
    RowsProject() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / (std::string("servicerows-") + test->test_suite_name() + "-" + test->name());
        // Clears what a run that ended without its destructor may have left, so that a stray
        // folder cannot make a missing one seem to exist.
        std::filesystem::remove_all(root);
        for (const char* f : {"web", "server/api", "a/b"}) std::filesystem::create_directories(root / f);
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // written before a test looks for it.
        std::ofstream(root / "notes.txt") << "x";
        path = root.string();
    }
    ~RowsProject() {
        // With an error code remove_all reports a failure there instead of throwing a filesystem
        // error, which would end the program if it left a destructor. A folder that cannot be
        // removed is left for the next run to clear.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would hold the same path, and the first of the two to be destroyed would delete the
    // folder under the other.
    RowsProject(const RowsProject&) = delete;
    RowsProject& operator=(const RowsProject&) = delete;
};

// Cleaning turns backslashes into slashes and drops blanks and slashes at both ends, so "
// /server/api/ " becomes "server/api". Parts with dot dot are kept as typed and are judged
// afterwards, by where they lead.
TEST(ServiceText, edited_folders) {
    struct Case {
        std::string_view typed, dir;
        bool outside;
    };
    const Case cases[] = {{"\\web\\", "web", false},      {"  /server/api/ ", "server/api", false},
                          {"a\\b", "a/b", false},         {"", "", false},
                          {"../elsewhere", "../elsewhere", true}, {"web/../../x", "web/../../x", true},
                          {"C:\\Windows", "C:/Windows", true},     {"web/..", "web/..", false}};
    const RowsProject folder;
    const std::string& project = folder.path;
    for (const Case& c : cases) {
        EXPECT_EQ(clean_service_dir(c.typed), c.dir) << c.typed;
        // "web/../../x" goes down one level and up two, so it leaves the project, while "web/.."
        // ends at the project folder and is accepted. The cases marked as inside name folders that
        // RowsProject creates, so they cannot fail for being missing.
        EXPECT_EQ(service_dir_problem(project, c.dir).has_value(), c.outside) << c.typed;
    }
    EXPECT_EQ(service_dir_problem(project, "../x"), "That folder is outside the project");
    EXPECT_EQ(service_dir_problem(project, "api"), "There is no folder api in the project");
    EXPECT_EQ(service_dir_problem(project, "notes.txt"), "There is no folder notes.txt in the project")
        << "a file is no folder to run in";
    // A text that already says it could not start is passed on unchanged; otherwise the words are
    // put in front. Without this check the row would say it twice.
    EXPECT_EQ(start_problem_text("It could not start: no such program"), "It could not start: no such program");
    EXPECT_EQ(start_problem_text("/p/web is not a folder."), "It could not start: /p/web is not a folder.");
}

// Draws the list and its windows in headless frames and collects what they ask for. Nothing here
// carries the actions out: a test looks at them, or hands them to apply_service_action itself, so
// the store changes only through the drawing code or the test.
struct RowsScreen {
    views::test::Frames frames;
    services::ServicesWork work;
    ServiceRowsState state;
    std::vector<services::ServiceAction> actions;
    std::vector<std::uint64_t> removals;
    RowsProject folder;
    // Must be declared after folder: members are initialised in the order of their declaration,
    // and this one copies the path folder has made.
    std::string project = folder.path;
    scan::ScanResult scan;
    float width = 520;
    RowsScreen() {
        // The closure holds this and reads the members anew on each frame, so a test may change
        // the width, the scan or the state between frames. It also ties the screen to its address;
        // the folder member, which cannot be copied, keeps the screen from being copied or moved.
        frames.view = [this] {
            quorl::Style holder;
            holder.width = quorl::fixed(width);
            holder.height = quorl::fixed(400);
            quorl::column(frames.ctx, holder);
            // The id of a row to remove comes back as the return value, at most one per frame,
            // while the other requests are added to actions. Collecting the ids shows whether one
            // click is answered more than once.
            if (auto removed = draw_service_rows(frames.ctx, work.store, state, actions, &scan)) removals.push_back(*removed);
            quorl::end_container(frames.ctx);
            // The windows are drawn after the column has been closed, so they are not laid out
            // inside its fixed width and height.
            draw_service_windows(frames.ctx, work, project, state, actions);
        };
    }
    // A site is served from its folder and gets no command; the others get "node server.js", the
    // text the edit dialog tests compare with. The entry is made by add_service, so it has the id
    // by which rows, menus and dialogs find it.
    services::ServiceEntry& add(std::string name, bool site = false) {
        services::ServiceRecord r;
        r.name = std::move(name);
        r.site = site;
        if (!site) r.cmd = "node server.js";
        return services::add_service(work.store, r);
    }
    template <class T>
    std::size_t count() const {
        // Counts over all the frames drawn so far, since actions is never emptied: a count of 1
        // after several frames also shows that the request was not repeated.
        return std::size_t(std::count_if(actions.begin(), actions.end(),
                                         [](const services::ServiceAction& a) { return std::holds_alternative<T>(a); }));
    }
    void open_menu_of(std::size_t row_index) {
        // The rows' "More" buttons, top to bottom, are the only nodes with this id label per row.
        const services::ServiceEntry& e = work.store.entries[row_index];
        // The row's id depends on the ids pushed around it, so the entry's id is pushed here as
        // the list does it, and popped again to leave the stack as it was. The row must have been
        // drawn in an earlier frame, or there is no place to look up.
        quorl::push_id(frames.ctx, std::uint32_t(e.id));
        const std::uint32_t row = quorl::id_from_label(frames.ctx, "proc-row");
        quorl::pop_id(frames.ctx);
        const quorl::Rect r = quorl::rect_of(frames.ctx, row);
        // The button is not looked up but hit by its place, 14 px from the right edge at half
        // height: a row that starts at 0 and is 520 wide is clicked at 506. A change to the row's
        // right margin or the button's width has to be matched here.
        frames.click_at(r.x + r.width - 14, r.y + r.height / 2);
    }
};

// Where the frame painted `text` (what the view dump names), if it did.
std::optional<quorl::Rect> painted_at(const quorl::Ctx& ctx, std::string_view text) {
    // Overwritten at each match, so for a text painted more than once the last place is returned.
    // The whole text has to be equal, not just a part of it.
    std::optional<quorl::Rect> at;
    for (const quorl::PaintedText& p : ctx.painted_texts)
        if (quorl::painted_text(ctx, p) == text) at = quorl::Rect{p.x, p.y, p.width, p.height};
    return at;
}

// The topmost of the frame's hit regions holding the point, with the flags.
std::optional<quorl::HitRect> hit_at(const quorl::Ctx& ctx, float x, float y, std::uint32_t flags) {
    // Later regions overwrite earlier ones, which makes the last match the topmost. The right and
    // bottom edges do not belong to a region: one at x 10 with width 20 holds 10 but not 30, so
    // two that touch never both claim a point.
    std::optional<quorl::HitRect> top;
    for (const quorl::HitRect& h : ctx.hits)
        if ((h.flags & flags) && x >= h.x && x < h.x + h.width && y >= h.y && y < h.y + h.height) top = h;
    return top;
}

TEST(ServiceRows, a_row_names_what_the_scan_found_its_app_built_on) {
    RowsScreen s;
    scan::App web;
    web.dir = "web";
    web.framework = "Next.js";
    web.version = "14.2";
    // Covers the three ways a library is treated: a Ui one is shown with its version, an Auth one
    // is left out, and a Ui one without a version is shown by its name alone.
    web.libs = {{"react", "18.2.0", scan::LibraryRole::Ui},
                {"next-auth", "4.0", scan::LibraryRole::Auth},
                {"tailwindcss", "", scan::LibraryRole::Ui}};
    scan::App api;
    api.dir = "api";
    api.framework = "FastAPI";
    s.scan.apps = {web, api};
    // The folder is what ties a row to an app of the scan. The names differ in case from the
    // folders, and "worker" has no app, so that row has nothing to show.
    s.add("Web").record.dir = "web";
    s.add("Api").record.dir = "api";
    s.add("Worker").record.dir = "worker";
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Next.js 14.2 \xC2\xB7 react 18.2.0 \xC2\xB7 tailwindcss"));
    EXPECT_TRUE(s.frames.shows("FastAPI")) << "a framework without a version is its name alone";
    EXPECT_FALSE(s.frames.shows("FastAPI "));
    EXPECT_FALSE(s.frames.shows("next-auth 4.0"));
    // An unmatched folder and a missing scan both give an empty text rather than an error. The
    // second check uses the first row, which does have a match when the scan is passed in.
    EXPECT_EQ(services::service_detail(s.work.store.entries[2].record, &s.scan), "");
    EXPECT_EQ(services::service_detail(s.work.store.entries[0].record, nullptr), "");
}

TEST(ServiceRows, the_more_menus_items_are_painted_on_their_own_hit_regions) {
    RowsScreen s;
    s.add("App");
    // The rows must be laid out before the menu is opened, because open_menu_of takes its point
    // from the row's last place. The frames after it let the menu be drawn before its items are
    // looked for.
    s.frames.frames(2);
    s.open_menu_of(0);
    s.frames.frames(2);
    const char* items[] = {"Rename", "Show logs", "Edit command\xE2\x80\xA6", "Remove"};
    // The ids of the regions met so far. Two items on one region would choose the same thing when
    // clicked, and insert reports that by returning false.
    std::set<std::uint32_t> seen;
    for (const char* item : items) {
        const std::optional<quorl::Rect> at = painted_at(s.frames.ctx, item);
        ASSERT_TRUE(at) << item << " is not among the painted texts";
        const float x = at->x + at->width / 2, y = at->y + at->height / 2;
        const std::optional<quorl::HitRect> hit = hit_at(s.frames.ctx, x, y, quorl::kClick);
        ASSERT_TRUE(hit) << item << " is painted where nothing takes a click";
        // The middle of the text lies in the region already; this checks that its left and lower
        // edges do as well. The half pixel allows for rounding in the layout.
        EXPECT_GE(at->x, hit->x - 0.5f) << item;
        EXPECT_LE(at->y + at->height, hit->y + hit->height + 0.5f) << item;
        EXPECT_TRUE(seen.insert(hit->id).second) << item << " shares its hit region with another item";
    }
    // A click where the dump names an item chooses that item.
    const std::optional<quorl::Rect> edit = painted_at(s.frames.ctx, "Edit command\xE2\x80\xA6");
    ASSERT_TRUE(edit);
    // Closes the circle: the place found through the painted text, and not through an id, is
    // clicked, and the edit dialog has to open.
    s.frames.click_at(edit->x + edit->width / 2, edit->y + edit->height / 2);
    EXPECT_TRUE(s.state.edit.open);
}

// In a column as narrow as the default window gives the App Manager, a
// running service keeps Open, Stop and its menu whole and inside the row,
// with its state word, port and what it is built on uncut.
TEST(ServiceRows, a_running_row_keeps_every_control_in_a_narrow_column) {
    RowsScreen s;
    // Set before the first frame, so the row is never laid out at the usual 520.
    s.width = 270;
    scan::App app;
    // The app and the service both leave their folder empty, which is enough to match them and to
    // bring "Express 4" into the row.
    app.framework = "Express";
    app.version = "4";
    s.scan.apps = {app};
    services::ServiceEntry& e = s.add("App");
    // Running gives the Stop button, the ready flag gives the word "Ready", and the address gives
    // the port and the Open button. Without all three the row would have less to fit in and the
    // test would prove little.
    e.state = services::RunState::Running;
    e.ready = true;
    e.url = "http://localhost:5500/";
    s.frames.frames(3);
    quorl::push_id(s.frames.ctx, std::uint32_t(e.id));
    const quorl::Rect row = quorl::rect_of(s.frames.ctx, quorl::id_from_label(s.frames.ctx, "proc-row"));
    quorl::pop_id(s.frames.ctx);
    // If the row were not found, the limits below would be measured against an empty rectangle.
    ASSERT_GT(row.width, 0);
    for (std::string_view text : {"\xEE\x82\xB9", "Stop", "\xEE\x82\xB6", "Ready", ":5500", "Express 4"}) {
        SCOPED_TRACE(text);
        // Points into the painted texts of the last frame, which stay in place because no frame is
        // drawn inside the loop.
        const quorl::PaintedText* painted = nullptr;
        for (const quorl::PaintedText& p : s.frames.ctx.painted_texts)
            if (quorl::painted_text(s.frames.ctx, p) == text) painted = &p;
        ASSERT_NE(painted, nullptr) << "not drawn";
        EXPECT_EQ(painted->cut_width, 0) << "cut";
        EXPECT_LE(painted->x + painted->width, row.x + row.width + 0.5f);
    }
    const std::optional<quorl::Rect> stop = painted_at(s.frames.ctx, "Stop");
    ASSERT_TRUE(stop);
    // A point just inside the label finds the button around it. The button is wider than its text,
    // so its own right edge has to be checked too: a label that fits does not show that the button
    // does.
    const std::optional<quorl::HitRect> button = hit_at(s.frames.ctx, stop->x + 1, stop->y + 1, quorl::kClick);
    ASSERT_TRUE(button);
    EXPECT_LE(button->x + button->width, row.x + row.width + 0.5f) << "Stop's button reaches past the row";
}

TEST(ServiceRows, the_log_windows_lines_are_painted_inside_its_scrolling_list) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    const std::vector<std::string> lines = {"listening on :3000", "GET / 200", "GET /favicon.ico 404"};
    for (const std::string& line : lines) append_log_line(e, kLevelOutput, line);
    // Opens the log window straight through its state, with the open flag and the entry's id,
    // instead of going through the menu.
    s.state.logs = {true, e.id};
    s.frames.frames(3);
    ASSERT_TRUE(s.frames.shows("App: logs"));
    // Starts above the top of the screen, so the first line passes when it is at 0 or lower; after
    // that each line must lie below the one before.
    float above = -1;
    for (const std::string& line : lines) {
        const std::optional<quorl::Rect> at = painted_at(s.frames.ctx, line);
        ASSERT_TRUE(at) << line << " is not among the painted texts";
        EXPECT_GT(at->y, above) << line << ": the lines are in their order, top to bottom";
        above = at->y;
        // Asks for the region that scrolls, not for one that takes clicks, so a line painted
        // outside the list finds nothing here even if some button lies under it.
        const std::optional<quorl::HitRect> list = hit_at(s.frames.ctx, at->x + at->width / 2, at->y + at->height / 2,
                                                          quorl::kScrollY);
        ASSERT_TRUE(list) << line << " is painted outside the log's list";
        EXPECT_GE(at->x, list->x - 0.5f) << line;
        EXPECT_GE(at->y, list->y - 0.5f) << line;
        EXPECT_LE(at->x + at->width, list->x + list->width + 0.5f) << line;
        EXPECT_LE(at->y + at->height, list->y + list->height + 0.5f) << line;
    }
}

TEST(ServiceRows, run_shows_for_an_idle_app_and_answers_its_start) {
    RowsScreen s;
    const std::uint64_t id = s.add("App").id;
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("App"));
    EXPECT_TRUE(s.frames.shows("./"));
    ASSERT_TRUE(s.frames.click("Run"));
    ASSERT_EQ(s.count<services::StartServiceRow>(), 1u);
    EXPECT_EQ(std::get<services::StartServiceRow>(s.actions[0]).id, id);
}

// Follows one press from the button to the process: the press must give one start request,
// carrying it out must run a real shell, and the word in ran.txt tells which of the two commands
// that was.
TEST(ServiceRows, run_and_its_menu_run_the_dev_or_the_build_command) {
    struct Case {
        const char* pressed;  // the main part, or an item of the menu at its arrow
        const char* ran;
    };
    const Case cases[] = {{"Run", "dev"}, {"Dev", "dev"}, {"Build", "build"}};
    // Each case has its own project, events and screen, so the ran.txt of one case cannot pass for
    // the result of the next.
    for (const Case& c : cases) {
        ProjectFolder project;
        ServiceEvents events;
        RowsScreen s;
        s.project = project.dir();
        services::ServiceEntry& added = s.add("App");
        added.record.cmd = "echo dev>ran.txt";
        added.record.build = "echo build>ran.txt";
        const std::uint64_t id = added.id;
        s.frames.frames(2);
        if (std::string_view(c.pressed) != "Run") {
            const auto run = s.frames.where("Run");
            ASSERT_TRUE(run);
            const quorl::HitRect* arrow = nullptr;
            // Takes the nearest region that begins to the right of the point found for "Run" and
            // spans its height. With regions beginning at 460 and 490 the one at 460 is taken. The
            // main part is left out because it begins to the left of that point.
            for (const quorl::HitRect& hit : s.frames.ctx.hits)
                if (hit.x > run->first && hit.y <= run->second && hit.y + hit.height >= run->second &&
                    (!arrow || hit.x < arrow->x))
                    arrow = &hit;
            ASSERT_NE(arrow, nullptr);
            s.frames.click_at(arrow->x + arrow->width / 2, arrow->y + arrow->height / 2);
            s.frames.frames(2);
        }
        ASSERT_TRUE(s.frames.click(c.pressed)) << c.pressed;
        // One request and no more: opening the menu at the arrow must not start the service by
        // itself.
        ASSERT_EQ(s.count<services::StartServiceRow>(), 1u) << c.pressed;

        const services::ServicesHost host{project.dir(), project.dir(), events.notifier(project.dir()), nullptr,
                                          nullptr,       nullptr,       nullptr,       nullptr};
        EXPECT_TRUE(services::apply_service_action(s.work, s.actions.back(), host).empty()) << c.pressed;
        const services::ServiceEntry* entry = s.work.store.find(id);
        ASSERT_TRUE(entry);
        // The command runs in a process of its own, so its events are applied until the entry has
        // exited. Reading the file earlier could find it missing or still empty.
        ASSERT_TRUE(events.apply_until(s.work.store, [&] { return entry->state == services::RunState::Exited; }))
            << c.pressed;
        // The shell ends echo's line its own way ("\r\n" on Windows).
        EXPECT_EQ(core::trim(project.read("ran.txt"), core::line_blanks), c.ran) << c.pressed;
    }
}

TEST(ServiceRows, a_failed_start_shows_on_its_row) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    e.start_problem = "/p/web is not a folder.";
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("It could not start: /p/web is not a folder."));
}

TEST(ServiceRows, a_long_start_problem_is_shown_whole) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    e.start_problem =
        "sh: 1: exec: pnpm: not found, and the folder web-frontend of this project holds no package.json to read";
    s.frames.frames(2);
    // Built by the function the row uses, so the search below is for the whole sentence with its
    // opening words, and a shortened text would not match.
    const std::string text = start_problem_text(e.start_problem);
    const quorl::Node* shown = nullptr;
    // Looks through the layout nodes, each of which holds its text as a start and a length in one
    // shared arena. The node also gives the height needed to tell one line from two.
    for (const quorl::Node& n : s.frames.ctx.nodes)
        if ((n.flags & quorl::kTextNode) && std::string_view(s.frames.ctx.text_arena).substr(n.text_start, n.text_length) == text)
            shown = &n;
    ASSERT_NE(shown, nullptr);
    // Wider than the 520 px list on one line, so it takes a second one
    // instead of being cut.
    EXPECT_GT(shown->h, 24.0f);
    EXPECT_LE(shown->x + shown->w, 520.0f);
}

// For a failed service the row shows the exit words and the reason where an idle one shows its
// folder, so "./" must be gone.
TEST(ServiceRows, a_service_that_failed_says_so_and_why) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("Backend");
    append_log_line(e, kLevelNote, "$ python app.py");
    append_log_line(e, kLevelError, "ModuleNotFoundError: No module named 'flask'");
    e.state = services::RunState::Exited;
    e.exit_code = 1;
    append_log_line(e, kLevelError, "Exited with code 1");
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Exited with code 1"));
    EXPECT_TRUE(s.frames.shows("ModuleNotFoundError: No module named 'flask'"));
    EXPECT_FALSE(s.frames.shows("./"));
}

TEST(ServiceRows, remove_is_answered_once_a_frame) {
    RowsScreen s;
    s.add("App");
    s.add("Docs", true);
    s.frames.frames(2);
    s.open_menu_of(1);
    ASSERT_TRUE(s.frames.shows("Remove"));
    ASSERT_TRUE(s.frames.click("Remove"));
    ASSERT_EQ(s.removals.size(), 1u);
    // The entry is still in the store after the click: the list only reports which row to remove
    // and leaves the removal to its caller. Having a second row shows that the id is that of the
    // row whose menu was opened.
    EXPECT_EQ(s.removals[0], s.work.store.entries[1].id);
    // Further frames without a click must not report the row again, or the caller would act on it
    // twice.
    s.frames.frames(3);
    EXPECT_EQ(s.removals.size(), 1u);
}

TEST(ServiceRows, edit_dialog_saves_a_backslashed_folder_and_refuses_one_outside) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    e.from_file = true;
    // Open flag, entry id, folder, command and build command, in that order, as if the user had
    // typed them.
    s.state.edit = {true, e.id, "..\\outside", "node server.js", ""};
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("App: command"));
    EXPECT_TRUE(s.frames.shows("That folder is outside the project"));
    // The result of the click is not checked, since a button that is switched off may not take
    // one. What counts is that the dialog stays open, the record is unchanged and no save is
    // requested.
    s.frames.click("Save");
    EXPECT_TRUE(s.state.edit.open);
    EXPECT_EQ(s.work.store.entries[0].record.dir, "");
    EXPECT_EQ(s.count<services::SaveRows>(), 0u);

    s.state.edit.dir = "\\web\\";
    s.state.edit.cmd = "  node web.js ";
    s.frames.frames(2);
    EXPECT_FALSE(s.frames.shows("That folder is outside the project"));
    ASSERT_TRUE(s.frames.click("Save"));
    EXPECT_FALSE(s.state.edit.open);
    EXPECT_EQ(s.work.store.entries[0].record.dir, "web");
    EXPECT_EQ(s.work.store.entries[0].record.cmd, "node web.js");
    ASSERT_EQ(s.count<services::SaveRows>(), 1u);
    // The request carries the command as it was stored, without the blanks typed around it. The
    // folder is likewise stored clean: "\web\" becomes "web".
    EXPECT_EQ(std::get<services::SaveRows>(s.actions[0]).typed_commands, (std::vector<std::string>{"node web.js"}));
    EXPECT_EQ(s.count<services::StartServiceRow>(), 0u);
}

TEST(ServiceRows, edit_dialog_refuses_a_folder_the_project_does_not_have) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    s.state.edit = {true, e.id, "nowhere", "node server.js", ""};
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("There is no folder nowhere in the project"));
    s.frames.click("Save");
    // Both ways of saving are tried, since the second would also start the service in a folder
    // that does not exist.
    s.frames.click("Save and run");
    EXPECT_TRUE(s.state.edit.open);
    EXPECT_EQ(s.count<services::SaveRows>(), 0u);
    EXPECT_EQ(s.work.store.entries[0].record.dir, "");
}

TEST(ServiceRows, a_click_beside_the_edit_dialog_keeps_typed_changes_and_closes_one_without) {
    struct Case {
        const char* name;
        std::string dir, cmd, build;
        bool stays;
    };
    const Case cases[] = {
        {"nothing changed", "", "node server.js", "", false},
        {"only blanks around the command", "/", "  node server.js ", "", false},
        {"folder typed", "web", "node server.js", "", true},
        {"command typed", "", "node web.js", "", true},
        {"build typed", "", "node server.js", "npm run build", true},
    };
    for (const Case& c : cases) {
        RowsScreen s;
        services::ServiceEntry& e = s.add("App");
        s.state.edit = {true, e.id, c.dir, c.cmd, c.build};
        s.frames.frames(2);
        ASSERT_TRUE(s.frames.shows("App: command")) << c.name;
        s.frames.click_at(6, 6);  // the backdrop, far from the centred dialog
        s.frames.frames(2);
        EXPECT_EQ(s.state.edit.open, c.stays) << c.name;
        // Where something was typed, the click must lose none of it, and Cancel is still a way
        // out. Neither way of closing may ask for a save, which is checked for all the cases at
        // the end.
        if (c.stays) {
            EXPECT_EQ(s.state.edit.dir, c.dir) << c.name;
            EXPECT_EQ(s.state.edit.cmd, c.cmd) << c.name;
            EXPECT_EQ(s.state.edit.build, c.build) << c.name;
            EXPECT_TRUE(s.frames.click("Cancel")) << c.name;
            EXPECT_FALSE(s.state.edit.open) << c.name << ": Cancel still closes it";
        }
        EXPECT_EQ(s.count<services::SaveRows>(), 0u) << c.name;
    }
}

TEST(ServiceRows, the_edit_dialog_opened_again_types_into_its_folder_field) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    // The second round is the point of the test: a field given the keyboard only on the very first
    // opening would miss the text then.
    for (int opening = 0; opening < 2; ++opening) {
        s.state.edit = {true, e.id, "", "node server.js", ""};
        s.frames.frames(2);
        ASSERT_TRUE(s.frames.shows("App: command"));
        // No field is clicked first, so the text only arrives if the dialog has put the keyboard
        // into its folder field by itself.
        quorl::text_typed(s.frames.ctx, "web", 0);
        s.frames.frames(2);
        EXPECT_EQ(s.state.edit.dir, "web") << "opening " << opening;
        s.state.edit = {};
        s.frames.frames(2);  // closed for a frame or more
        ASSERT_FALSE(s.frames.shows("App: command"));
    }
}

TEST(ServiceRows, save_and_run_is_off_for_a_blank_command) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    s.state.edit = {true, e.id, "", "   ", ""};
    s.frames.frames(2);
    // The command is three blanks, so neither a start nor the closing of the dialog may follow.
    s.frames.click("Save and run");
    EXPECT_EQ(s.count<services::StartServiceRow>(), 0u);
    EXPECT_TRUE(s.state.edit.open);
    s.state.edit.cmd = "node a.js";
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.click("Save and run"));
    // One press asks for both: the changed row is saved and the service is started.
    EXPECT_EQ(s.count<services::SaveRows>(), 1u);
    EXPECT_EQ(s.count<services::StartServiceRow>(), 1u);
}

TEST(ServiceRows, rename_keeps_the_old_name_for_a_blank_text) {
    RowsScreen s;
    services::ServiceEntry& e = s.add("App");
    // Blank text counts as no new name: Enter closes the field, the old name stays and nothing is
    // saved. The second round shows that a real name is stored without its outer blanks and saved
    // once.
    s.state.rename = {true, e.id, "   "};
    s.frames.frames(2);
    quorl::key_press(s.frames.ctx, quorl::kKeyEnter, 0);
    s.frames.frames(2);
    EXPECT_FALSE(s.state.rename.open);
    EXPECT_EQ(s.work.store.entries[0].record.name, "App");
    EXPECT_EQ(s.count<services::SaveRows>(), 0u);
    s.state.rename = {true, e.id, " Web app "};
    s.frames.frames(2);
    quorl::key_press(s.frames.ctx, quorl::kKeyEnter, 0);
    s.frames.frames(2);
    EXPECT_EQ(s.work.store.entries[0].record.name, "Web app");
    EXPECT_EQ(s.count<services::SaveRows>(), 1u);
}

TEST(ServiceRows, the_file_command_question_answers_yes_or_no) {
    RowsScreen s;
    const std::uint64_t id = s.add("App").id;
    // The question is put into the work directly. It carries the command and, apart from it, the
    // text to show, which also names the folder.
    s.work.question = services::FileCommandQuestion{id, false, "node server.js", "node server.js (in ./)"};
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows(services::kFileCommandQuestion));
    EXPECT_TRUE(s.frames.shows("node server.js (in ./)"));
    ASSERT_TRUE(s.frames.click("Run it"));
    ASSERT_EQ(s.count<services::AnswerFileCommand>(), 1u);
    EXPECT_TRUE(std::get<services::AnswerFileCommand>(s.actions.back()).yes);
}

}  // namespace
}  // namespace services

namespace services {
namespace {

TEST(ServiceRows, a_postgres_row_shows_its_service_state) {
    RowsScreen s;
    services::ServiceRecord pg;
    pg.name = "Postgres";
    pg.postgres = services::PostgresSettings{"17", "app", 5433, 1};
    services::ServiceEntry& e = services::add_service(s.work.store, pg);
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Stopped"));
    // The install has a version and is stopped, so its row offers Run and asks for a start in the
    // same way as a row with a command.
    ASSERT_TRUE(s.frames.click("Run"));
    ASSERT_EQ(s.count<services::StartServiceRow>(), 1u);
    s.open_menu_of(0);
    EXPECT_TRUE(s.frames.shows("Show logs"));
    EXPECT_FALSE(s.frames.shows("Remove")) << "the program's own Postgres is removed with its data question";
    EXPECT_FALSE(s.frames.shows("Edit command\xE2\x80\xA6"));
    // The state is changed behind the list's back, without a process, to show that the row follows
    // the entry at its next frame.
    e.state = services::RunState::Running;
    e.ready = true;
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Ready"));
    EXPECT_TRUE(s.frames.shows("Stop"));
}

TEST(ServiceRows, a_postgres_rows_set_up_offers_cancel_until_it_is_cancelling) {
    RowsScreen s;
    services::ServiceRecord pg;
    pg.name = "Postgres";
    // No version and port 0: nothing is installed yet. What puts the row into its set-up is the
    // activity below, kept under the service's id, and its text is shown as it is.
    pg.postgres = services::PostgresSettings{"", "app", 0, 0};
    const std::uint64_t id = services::add_service(s.work.store, pg).id;
    s.work.store.postgres.activities[id] = "Downloading 40%";
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Downloading 40%"));
    ASSERT_TRUE(s.frames.click("Cancel"));
    ASSERT_EQ(s.state.pg_asks.size(), 1u);
    // Cancelling goes into the list of Postgres requests, not among the service actions, and it
    // names the service by its id.
    EXPECT_EQ(s.state.pg_asks[0], (pg::PgAction{pg::PgKind::Cancel, id, 0, false}));
    EXPECT_FALSE(s.frames.shows("Run"));

    // Emptied so that the check at the end sees only what the second press adds.
    s.state.pg_asks.clear();
    // This one text is what marks a set-up as being cancelled. The button can still be found and
    // clicked, but the press asks for nothing.
    s.work.store.postgres.activities[id] = std::string(services::kCancellingActivity);
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.click("Cancel"));
    EXPECT_TRUE(s.state.pg_asks.empty()) << "a cancel already asked is not asked again";
}

TEST(PostgresDialogs, the_install_dialog_marks_yours_and_warns_of_a_version_past_its_end) {
    struct Case {
        std::vector<std::uint32_t> majors;
        std::optional<std::uint32_t> yours;
        bool yours_badge, newest_badge, old_warning;
    };
    // A major that is in the list gets the badge and no warning. One that is not, such as 12
    // against 19 to 17, gets the warning and no badge. Without a major of the user's there is
    // neither. The first in the list is the newest in all three.
    const Case cases[] = {
        {{19, 18, 17, 16}, 16u, true, true, false},
        {{19, 18, 17}, 12u, false, true, true},
        {{19, 18, 17}, std::nullopt, false, true, false},
    };
    for (const Case& c : cases) {
        views::test::Frames frames;
        pg::InstallDialog install;
        install.majors = c.majors;
        install.yours_major = c.yours;
        pg::PgDialog dialog = install;
        std::vector<pg::PgAction> actions;
        frames.view = [&] { pg::draw_pg_dialog(frames.ctx, dialog, actions); };
        frames.frames(3);
        const std::string label = c.yours ? std::to_string(*c.yours) : "none";
        EXPECT_EQ(frames.shows("Yours"), c.yours_badge) << label;
        EXPECT_EQ(frames.shows("Newest"), c.newest_badge) << label;
        bool warned = false;
        // The warning is looked for by its opening words among the text nodes, so the rest of the
        // sentence may change without breaking the test.
        for (const quorl::Node& n : frames.ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(frames.ctx.text_arena)
                                                    .substr(n.text_start, n.text_length)
                                                    .starts_with("Your version is past its end of life"))
                warned = true;
        EXPECT_EQ(warned, c.old_warning) << label;
    }
}

}  // namespace
}  // namespace services
