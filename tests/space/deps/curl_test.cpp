/*
 * Checks the config text made from a batch of downloads, then runs a real batch where curl is
 * present. A request pairs an address with the file that receives its body.
 */
#include "space/deps/curl.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/temp_folder.h"
#include "tests/space/deps/registry_fixture.h"

TEST(CurlBatch, writes_two_lines_a_request_and_leaves_out_what_cannot_be_quoted) {
    // The quote in the second address and the line break in the third path drop those requests
    // whole, so no url line is left without its output line. Backslashes become slashes because
    // curl reads a backslash inside quotes as an escape.
    const std::vector<deps::CurlRequest> requests = {
        {"https://a.example/x", "C:\\work\\r0.json"},
        {"https://b.example/\"evil", "/w/r1.json"},
        {"https://b.example/y", "/w/r\n2.json"},
        {"https://c.example/z", "/w/r3.json"},
    };
    EXPECT_EQ(deps::curl_config(requests), "url = \"https://a.example/x\"\noutput = \"C:/work/r0.json\"\n"
                                           "url = \"https://c.example/z\"\noutput = \"/w/r3.json\"\n");
}

TEST(CurlBatch, fetches_into_files_and_a_404_leaves_none) {
    const auto curl = deps::curl_command();
    if (!curl || !std::filesystem::exists(curl->program)) GTEST_SKIP() << "the system's curl is not here";
    const auto folder = make_unique_temp_folder("tessaloo deps curl");  // a blank in the path
    RecordedServer server(std::map<std::string, std::string>{{"/a", "{\"a\":1}"}});
    const auto a = (folder / "a.json").string();
    const auto b = (folder / "b.json").string();
    // The batch succeeds although one address is missing, so a caller learns of that from the
    // absent file.
    ASSERT_TRUE(deps::run_curl_batch(folder.string(), {{server.base() + "/a", a}, {server.base() + "/missing", b}}));
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_TRUE(deps::run_curl_batch(folder.string(), {}));
    std::filesystem::remove_all(folder);
}
