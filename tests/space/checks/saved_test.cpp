/*
 * Checks how saved requests are read back from JSON. Single values go through core::json_parse and
 * then read_saved_request, where a field that doesn't fit falls back to its default. Whole files
 * go through load_saved_requests, which gives a list or an error text. The file test works in a
 * directory under the system's temporary path and removes it at the end.
 */
#include "space/checks/saved.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

checks::LastRun last_of(std::string_view json) {
    auto value = core::json_parse(json);
    EXPECT_TRUE(value) << json;
    auto saved = checks::read_saved_request(*value);
    EXPECT_TRUE(saved) << json;
    return saved ? saved->last : checks::LastRun{};
}

}  // namespace

TEST(SavedRequest, reads_numbers_that_fit_and_counts_the_rest_as_missing) {
    // 65535 is the largest value that fits and is kept. 70000 would wrap round to 4464 in 16 bits,
    // so it gives 0 instead. 2e2 equals 200 but is not taken either.
    const std::pair<std::string, std::uint16_t> statuses[] = {
        {"200", 200}, {"-1", 0}, {"2e2", 0}, {"1.5", 0}, {"\"200\"", 0},
        {"70000", 0}, {"65535", 65535}, {"99999999999999999999999", 0}, {"null", 0},
    };
    for (const auto& [status, expected] : statuses)
        EXPECT_EQ(last_of("{\"last\": {\"status\": " + status + "}}").status, expected) << status;
    checks::LastRun full = last_of(
        R"({"last": {"status": 404, "reason": "Not Found", "ms": 4294967296, "at": 1700000000, "head": "x: y"}})");
    // The ms value is 2^32, one more than 32 bits hold, so it alone becomes 0.
    EXPECT_EQ(full, (checks::LastRun{404, "Not Found", 0, 1700000000, "x: y"}));
    EXPECT_EQ(last_of("{}"), checks::LastRun{});
    EXPECT_EQ(last_of("{\"last\": 5}"), checks::LastRun{});
}

TEST(SavedRequest, made_only_when_exactly_true_and_only_objects_read) {
    auto read = [](std::string_view json) { return checks::read_saved_request(*core::json_parse(json)); };
    EXPECT_TRUE(read("{\"made\": true}")->made);
    EXPECT_FALSE(read("{\"made\": 1}")->made);
    EXPECT_FALSE(read("{\"made\": \"true\"}")->made);
    EXPECT_FALSE(read("{}")->made);
    EXPECT_FALSE(read("[1]"));
}

TEST(SavedRequests, a_damaged_file_gives_its_message_and_stays) {
    const auto dir = std::filesystem::temp_directory_path() / "tessaloo-saved-requests";
    std::filesystem::create_directories(dir);
    const auto path = dir / "requests.json";
    { std::ofstream(path) << "[{\"url\": \"/a\"}, 7, {\"url\": \"/b\", \"made\": true}]"; }
    auto loaded = checks::load_saved_requests(path.string());
    ASSERT_TRUE(loaded);
    // The 7 is not an object and is skipped without spoiling its neighbours.
    EXPECT_EQ(loaded->size(), 2u);
    { std::ofstream(path) << "[{\"url\": "; }
    auto damaged = checks::load_saved_requests(path.string());
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().find("is damaged"), std::string::npos);
    {
        std::ifstream in(path);
        // Loading must not rewrite a damaged file, so its text is still there to repair.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[{\"url\": ");
    }
    // A missing file is an empty list, not an error.
    EXPECT_TRUE(checks::load_saved_requests((dir / "missing.json").string()).value().empty());
    std::filesystem::remove_all(dir);
}
