#include "space/views/recent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, never one another run may share; removed afterwards.
struct TestFolder {
    fs::path path;
    explicit TestFolder(const char* name) : path(make_unique_temp_folder(std::string("tessaloo-recent-") + name)) {}
    ~TestFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
};

}  // namespace

TEST(Recent, same_path_rules) {
    struct Case {
        std::string_view a, b;
        bool fold_case, same;
    };
    const Case cases[] = {
        {"C:\\Work\\app", "C:/Work/app", false, true},
        {"C:\\Work\\app", "c:\\work\\APP\\", true, true},
        {"C:\\Work\\app", "c:\\work\\app", false, false},
        {"/home/u/app/", "/home/u/app", false, true},
        {"/home/u/app", "/home/u/apps", true, false},
        {"/", "/", false, true},
    };
    for (const Case& c : cases) EXPECT_EQ(views::same_path(c.a, c.b, c.fold_case), c.same) << c.a << " | " << c.b;
}

TEST(Recent, reopening_moves_the_entry_to_the_front) {
    views::RecentList list;
    views::add_recent(list, "/p/one", "One", 1);
    views::add_recent(list, "/p/two", "Two", 2);
    views::add_recent(list, "/p/one/", "One again", 3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (views::RecentEntry{"/p/one/", "One again", 3}));
    EXPECT_EQ(list[1].path, "/p/two");
}

TEST(Recent, the_list_holds_twenty_and_drops_the_oldest) {
    views::RecentList list;
    for (int i = 0; i < 21; ++i) views::add_recent(list, "/p/" + std::to_string(i), "n", static_cast<std::uint64_t>(i));
    ASSERT_EQ(list.size(), views::max_recent);
    EXPECT_EQ(list.front().path, "/p/20");
    EXPECT_EQ(list.back().path, "/p/1");
}

TEST(Recent, names_are_trimmed_and_cut_to_sixty_characters) {
    views::RecentList list;
    views::add_recent(list, "/p", "  " + std::string(80, 'x') + "  ", 0);
    EXPECT_EQ(list[0].name, std::string(60, 'x'));
    EXPECT_TRUE(views::rename_recent(list, "/p/", "  New "));
    EXPECT_EQ(list[0].name, "New");
    EXPECT_FALSE(views::rename_recent(list, "/q", "x"));
    views::remove_recent(list, "/p//");
    EXPECT_TRUE(list.empty());
}

TEST(Recent, file_text_of_an_empty_and_a_full_list) {
    EXPECT_EQ(views::recent_file_text({}), "{\n  \"version\": 1,\n  \"recent\": []\n}\n");
    views::RecentList list = {{"/p", "P \"q\"", 17}};
    EXPECT_EQ(views::recent_file_text(list),
              "{\n  \"version\": 1,\n  \"recent\": [\n    {\n      \"path\": \"/p\",\n      \"name\": \"P \\\"q\\\"\",\n"
              "      \"opened\": 17\n    }\n  ]\n}\n");
}

TEST(Recent, the_saved_list_comes_back_at_start) {
    const TestFolder folder("roundtrip");
    fs::path dir = folder.path / "settings";  // created by the save
    std::string settings = core::path_to_utf8(dir);
    views::RecentList list;
    views::add_recent(list, "/p/a", "A", 5);
    views::add_recent(list, "/p/b", "B", 9);
    views::save_recent(list, settings);
    EXPECT_EQ(views::load_recent(settings), list);
    EXPECT_FALSE(fs::exists(dir / "recent.json.tmp"));
}

TEST(Recent, a_damaged_file_reads_what_it_can) {
    const TestFolder folder("damaged");
    fs::path dir = folder.path;
    std::string file = core::path_to_utf8(dir / "recent.json");
    EXPECT_TRUE(views::read_recent_file(file).message.empty());  // missing: empty, no complaint

    ASSERT_TRUE(core::write_file_atomic(file, "{\"recent\": [1, {\"name\": \"no path\"}, "
                                              "{\"path\": \"/x\", \"opened\": -4}, {\"path\": \"/y\", \"name\": 3}, "
                                              "{\"path\": \"/x/\", \"name\": \"older\", \"opened\": 2}]}"));
    views::RecentRead read = views::read_recent_file(file);
    EXPECT_TRUE(read.message.empty());
    EXPECT_EQ(read.list, (views::RecentList{{"/x", "", 0}, {"/y", "", 0}}));

    ASSERT_TRUE(core::write_file_atomic(file, "{not json"));
    read = views::read_recent_file(file);
    EXPECT_TRUE(read.list.empty());
    EXPECT_NE(read.message.find("recent.json"), std::string::npos);
}

TEST(Recent, a_settings_folder_that_cannot_be_made_is_reported) {
    const TestFolder folder("blocked");
    fs::path dir = folder.path;
    std::ofstream(dir / "file") << "x";
    std::string settings = core::path_to_utf8(dir / "file" / "sub");
    ::testing::internal::CaptureStderr();
    views::save_recent({{"/p", "P", 1}}, settings);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("tessaloo: cannot save " + views::recent_file_path(settings) + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// The refusal is handed back too, for the window to show: the program may
// have no console for the error output.
TEST(Recent, a_refused_save_says_why_to_its_caller) {
    const TestFolder folder("link");
    fs::path dir = folder.path;
    const std::string settings = core::path_to_utf8(dir / "settings");
    const fs::path outside = dir / "elsewhere.json";
    std::ofstream(outside) << "theirs";
    fs::create_directories(dir / "settings");
    std::error_code ec;
    fs::create_symlink(outside, dir / "settings" / "recent.json", ec);
    if (ec) GTEST_SKIP() << "this system makes no links here";
    ::testing::internal::CaptureStderr();
    std::optional<std::string> refused = views::save_recent({{"/p", "P", 1}}, settings);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string why = views::recent_file_path(settings) +
                            " is a link to a file outside the settings folder; it was left as it is";
    EXPECT_EQ(refused, why);
    EXPECT_EQ(err, "tessaloo: cannot save " + views::recent_file_path(settings) + ": " + why + "\n");
    auto kept = core::read_file(core::path_to_utf8(outside));
    EXPECT_EQ(kept ? *kept : "", "theirs");
    fs::remove(dir / "settings" / "recent.json");
    EXPECT_EQ(views::save_recent({{"/p", "P", 1}}, settings), std::nullopt);
    fs::remove_all(dir);
}

TEST(Recent, filter_matches_path_or_name_and_shows_six) {
    views::RecentEntry entry{"/Work/Shop", "Storefront", 0};
    EXPECT_TRUE(views::recent_matches("", entry));
    EXPECT_TRUE(views::recent_matches("work/s", entry));
    EXPECT_TRUE(views::recent_matches("front", entry));
    EXPECT_FALSE(views::recent_matches("zzz", entry));
    views::RecentList list;
    for (int i = 0; i < 9; ++i) views::add_recent(list, "/p/" + std::to_string(i), i % 2 ? "odd" : "even", 0);
    EXPECT_EQ(views::shown_recent_entries(list, "").size(), views::shown_recent);
    auto odd = views::shown_recent_entries(list, "odd");
    ASSERT_EQ(odd.size(), 4u);
    EXPECT_EQ(odd[0]->path, "/p/7");
}

TEST(Recent, a_broken_byte_loses_no_entry_and_an_unreadable_file_is_kept_aside) {
    const TestFolder folder("broken-bytes");
    fs::path dir = folder.path;
    std::string settings = core::path_to_utf8(dir);
    // A folder named in Latin-1, as the list itself writes it: raw bytes.
    views::RecentList list;
    views::add_recent(list, "/p/caf\xE9", "Caf\xE9", 3);
    views::add_recent(list, "/p/plain", "Plain", 4);
    views::add_recent(list, "/p/end-\xFF", "x", 5);
    views::save_recent(list, settings);
    std::string problem;
    EXPECT_EQ(views::load_recent(settings, &problem), list);
    EXPECT_EQ(problem, "");

    struct Case {
        const char* name;
        std::string content;
    };
    const Case unreadable[] = {
        {"not JSON", "{\"recent\": [{\"path\": \"/p/a\""},
        {"too large", "{\"recent\": []}" + std::string(views::kMaxRecentFileBytes, ' ')},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "recent.json", std::ios::binary) << c.content;
        problem.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(views::load_recent(settings, &problem).empty());
        std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(problem.find("kept as"), std::string::npos) << problem;
        EXPECT_EQ(printed, "tessaloo: " + problem + "\n");
        // The next save, of a shorter list, leaves the old text whole beside it.
        views::save_recent({{"/p/new", "New", 1}}, settings);
        std::ifstream kept(dir / "recent.broken.json", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), c.content);
    }
}
