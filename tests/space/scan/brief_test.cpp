/*
 * Checks the text of the project brief and the way it is put on disk. build_brief makes one string
 * from a project name, an optional scan and a file index, and most of its tests compare that
 * string whole, so headings, blank lines and order are pinned. write_brief works on a temporary
 * project: it tells whether it wrote, and it leaves the path as it is when the text is unchanged,
 * cannot be read or leads outside the project.
 */
#include "space/scan/brief.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/file.h"
#include "core/projectfile.h"
#include "tests/app/tempdir.h"
#include "tests/core/outside_fixture.h"

namespace {

const std::string header =
    "# Shop: project brief\n\nWritten by tessaloo from its scan of the code and kept current as the code changes. "
    "Read it before exploring the repository.\n";

std::vector<scan::Route> routes(std::size_t n) {
    std::vector<scan::Route> out;
    for (std::size_t i = 1; i <= n; ++i) out.push_back({"GET", "/r" + std::to_string(i), "api.py", i});
    return out;
}

std::string route_lines(std::size_t n) {
    std::string out;
    for (std::size_t i = 1; i <= n; ++i)
        out += "- GET /r" + std::to_string(i) + "  (api.py:" + std::to_string(i) + ")\n";
    return out;
}

}  // namespace

TEST(Brief, a_project_never_scanned_and_not_indexed_is_the_header_alone) {
    EXPECT_EQ(scan::build_brief("Shop", std::nullopt, {}), header);
}

TEST(Brief, lists_apps_data_ports_and_migrations) {
    scan::ScanResult s;
    // Each app shows a rule: an empty folder is written as (root), a version without a framework
    // is dropped (the 3 of api), an unknown platform adds nothing, and an app with nothing known
    // reads "not identified".
    s.apps = {
        {"", std::string("Next.js"), "14.2", std::string("Node 20"), std::string("pnpm"), scan::Platform::Web},
        {"api", std::nullopt, "3", std::string("Python 3.12"), std::nullopt, scan::Platform::Unknown},
        {"tools", std::nullopt, "", std::nullopt, std::nullopt, scan::Platform::Unknown},
        {"mobile", std::string("Expo"), "", std::nullopt, std::nullopt, scan::Platform::Web},
    };
    // A chosen platform overrides the scanned one, so mobile reads Mobile app though its scan says
    // Web. No app lives in elsewhere, so that choice leaves no trace.
    s.platforms = {{"mobile", scan::Platform::Mobile}, {"elsewhere", scan::Platform::Desktop}};
    s.dbs = {{scan::DatabaseKind::Postgres, {}}, {scan::DatabaseKind::Sqlite, {}}};
    s.caches = {{scan::CacheKind::Redis, 6379}, {scan::CacheKind::Memcached, std::nullopt}};
    s.ports = {{3000, "web", "package.json"}};
    s.migrations = {"Prisma", "Alembic"};
    EXPECT_EQ(scan::build_brief("Shop", s, {}),
              header +
                  "\n## Apps\n\n"
                  "- (root): Next.js 14.2, Node 20, pnpm, Web app\n"
                  "- `api/`: Python 3.12\n"
                  "- `tools/`: not identified\n"
                  "- `mobile/`: Expo, Mobile app\n"
                  "\n## Data\n\n- Postgres\n- SQLite\n- Redis on port 6379\n- Memcached\n"
                  "\n## Ports\n\n- 3000: web (package.json)\n"
                  "\nSchema changes are written as Prisma or Alembic migrations.\n");
}

TEST(Brief, lists_forty_routes_and_counts_the_rest) {
    scan::ScanResult s;
    s.routes = routes(40);
    EXPECT_EQ(scan::build_brief("Shop", s, {}), header + "\n## API routes (40)\n\n" + route_lines(40));
    // At 41 the heading still gives the full count, while 40 routes are listed and a last line
    // stands for the remaining one.
    s.routes = routes(41);
    EXPECT_EQ(scan::build_brief("Shop", s, {}),
              header + "\n## API routes (41)\n\n" + route_lines(40) + "- \xE2\x80\xA6 and 1 more\n");
    s.routes = std::vector<scan::Route>{};
    EXPECT_EQ(scan::build_brief("Shop", s, {}), header);
}

TEST(Brief, shares_languages_of_the_whole_index_and_names_twelve_folders) {
    scan::FileIndex index;
    index.ready = true;
    // These totals are printed as given and not counted from the list, which holds 93 files: 91 in
    // a to m, plus two.
    index.file_count = 120;
    index.folder_count = 30;
    // The counts add up to 1,000, and shares are taken of that sum before the list is cut to four:
    // 12.5% rounds up to 13, 7.5% to 8, and Shell is left out. Over the four named languages alone
    // TypeScript would come to 53%.
    index.languages = {{"TypeScript", 500}, {"Python", 250}, {"CSS", 125}, {"HTML", 75}, {"Shell", 50}};
    // Folders a..m with 13 down to 1 files, and two ties sorted by name.
    for (char c = 'a'; c <= 'm'; ++c)
        for (int i = 0; i < 'n' - c; ++i) index.files.push_back(std::string(1, c) + "/f" + std::to_string(i));
    // With one file each, ab and m fall past the twelfth place. The file below lies in the root
    // and so counts for no folder.
    index.files.push_back("ab/x");
    index.files.push_back("readme.md");
    std::string folders;
    const char* order[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    for (int i = 0; i < 12; ++i) {
        if (i > 0) folders += ", ";
        folders += "`" + std::string(order[i]) + "/` (" + std::to_string(13 - i) + ")";
    }
    EXPECT_EQ(scan::build_brief("Shop", std::nullopt, index),
              header + "\n\n## Code\n\n120 files in 30 folders. TypeScript 50%, Python 25%, CSS 13%, HTML 8%.\n" +
                  "\nTop folders: " + folders + ".\n");

    // With root files alone there is no line of folders, and with no languages the shares go too.
    index.files = {"readme.md", "main.py"};
    index.languages.clear();
    EXPECT_EQ(scan::build_brief("Shop", std::nullopt, index), header + "\n\n## Code\n\n120 files in 30 folders.\n");
}

TEST(Brief, equal_counts_keep_byte_order_of_names) {
    scan::FileIndex index;
    index.ready = true;
    // The files come in the reverse of the expected order, so keeping equal counts in order of
    // arrival would fail.
    index.files = {"web/a", "api/a", "ap/a"};
    EXPECT_NE(scan::build_brief("Shop", std::nullopt, index).find("Top folders: `ap/` (1), `api/` (1), `web/` (1).\n"),
              std::string::npos);
}

TEST(BriefFile, is_written_once_and_left_alone_while_unchanged) {
    TempDir dir;
    auto first = scan::write_brief(dir.text(), "one\n");
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first);
    const auto path = dir.path / ".tessaloo" / "brief.md";
    const auto stamp = std::filesystem::last_write_time(path);
    // Lets the clock move on, so that a second write would leave a later time than stamp.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto again = scan::write_brief(dir.text(), "one\n");
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    auto changed = scan::write_brief(dir.text(), "two\n");
    ASSERT_TRUE(changed && *changed);
    EXPECT_EQ(core::read_file(core::path_to_utf8(path)).value_or(""), "two\n");
}

TEST(BriefFile, a_brief_that_cannot_be_read_is_not_replaced) {
    TempDir dir;
    // A folder where the file should be cannot be read as one.
    std::filesystem::create_directories(dir.path / ".tessaloo" / "brief.md");
    auto written = scan::write_brief(dir.text(), "one\n");
    ASSERT_FALSE(written);
    // With position 0 rfind can match at the start alone, so this checks how the message begins
    // and leaves the rest of its wording open.
    EXPECT_EQ(scan::brief_problem(written.error()).rfind("The project brief was not written: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / ".tessaloo" / "brief.md"));
}

TEST(BriefFile, a_brief_that_leads_out_of_the_project_is_neither_read_nor_replaced) {
    TempDir dir;
    OutsideFile outside("the user's own notes\n");
    const auto path = dir.path / ".tessaloo" / "brief.md";
    if (!plant_link(outside.path(), path)) GTEST_SKIP() << "this system makes no links here";
    auto written = scan::write_brief(dir.text(), "one\n");
    ASSERT_FALSE(written);
    EXPECT_EQ(scan::brief_problem(written.error()), "The project brief was not written: " + core::path_to_utf8(path) +
                                                        ": " + std::string(core::kLeadsOutsideProject) +
                                                        ", so it is left as it is");
    // The two checks catch different mistakes: replacing the link would leave no symlink here, and
    // writing through it would change the outside text.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(outside.text(), "the user's own notes\n");
}
