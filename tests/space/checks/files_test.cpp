// The bench files: what the writers produce byte for byte, the reading
// rules, and a file that cannot be read kept as it is.
#include "space/checks/bench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks the JSON files of the bench in both directions. The golden texts are parsed, read into
// bench types and written back, and must come out unchanged. The tables of odd input take the same
// path, so what a reader kept is seen through what the writer puts out. The last three tests work
// on a project folder with load_bench and the save functions, covering damaged, missing and
// unwritable files. The checks golden also serves the damaged file test, which counts its three
// entries.
const char* const kChecksGolden = R"({
  "on_ready": true,
  "checks": [
    {
      "method": "GET",
      "url": "/health"
    },
    {
      "method": "GET",
      "url": "/users",
      "made": true
    },
    {
      "method": "POST",
      "url": "http://localhost:3000/login",
      "headers": [
        [
          "Accept",
          "text/plain"
        ]
      ],
      "body": "{\"a\":1}",
      "last": {
        "status": 404,
        "reason": "Not Found",
        "ms": 12,
        "at": 1700000000,
        "head": "no\nsuch"
      }
    }
  ]
}
)";

// Empty fields are left out rather than written empty: the first request has no body key and the
// second no headers key. The writer must omit them too, or the texts differ.
const char* const kRequestsGolden = R"({
  "requests": [
    {
      "method": "DELETE",
      "url": "/items/1",
      "headers": [
        [
          "X-A",
          "1"
        ]
      ]
    },
    {
      "method": "PUT",
      "url": "/items/2",
      "body": "x"
    }
  ]
}
)";

// Flows and layout share this file. A step keeps its headers as one string, unlike the name and
// value pairs of a check. In a run, "failed" is an index from zero: 1 points at the second step,
// the one with status 401. Step results write reason, head and took even when empty.
const char* const kFlowsGolden = R"({
  "flows": [
    {
      "name": "Flow 1",
      "steps": [
        {
          "method": "GET",
          "url": "/a"
        }
      ]
    },
    {
      "name": "Sign in",
      "steps": [
        {
          "method": "POST",
          "url": "/login",
          "headers": "Content-Type: application/json",
          "body": "{\"user\":\"{{env.USER}}\"}",
          "take": "token = $.token",
          "expect": "status 200"
        },
        {
          "method": "GET",
          "url": "/me"
        }
      ],
      "last": {
        "at": 1700000000,
        "ms": 40,
        "steps": [
          {
            "status": 200,
            "ms": 10,
            "reason": "",
            "head": "{",
            "took": [
              [
                "token",
                "abc"
              ]
            ]
          },
          {
            "status": 401,
            "ms": 5,
            "reason": "Got 401 Unauthorized.",
            "head": "",
            "took": []
          }
        ],
        "failed": 1
      }
    }
  ],
  "nodes": [
    [
      "GET /a",
      -3,
      11
    ],
    [
      "GET /a/x",
      0,
      0
    ],
    [
      "GET /b",
      5,
      6
    ]
  ],
  "view": [
    10,
    -20,
    1.000
  ],
  "decided": [
    "signin /login"
  ]
}
)";

// Text that does not parse fails the test but returns a default Json, so the caller carries on
// without dereferencing an empty result.
core::Json parsed(std::string_view text) {
    auto value = core::json_parse_first_keys(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : core::Json();
}

TEST(BenchFiles, golden_files_round_trip_byte_for_byte) {
    EXPECT_EQ(checks::checks_text(checks::read_checks(parsed(kChecksGolden))), kChecksGolden);
    EXPECT_EQ(checks::requests_text(checks::read_requests(parsed(kRequestsGolden))), kRequestsGolden);
    const core::Json flows = parsed(kFlowsGolden);
    // The writer takes the flows and the layout entries apart, so both are read from the same
    // parsed document and joined again here. Leaving out the layout would lose nodes, view and
    // decided.
    EXPECT_EQ(checks::flows_text(checks::read_flows(flows), checks::layout_entries(checks::read_layout(flows))), kFlowsGolden);
}

TEST(BenchFiles, the_layout_is_written_sorted_rounded_and_without_the_default_env) {
    checks::BenchLayout layout;
    // Given out of order to show the sorting by key. Positions round to whole numbers, with halves
    // going away from zero: 10.5 gives 11, -2.5 gives -3, -3.4 gives -3 and 0.4 gives 0.
    layout.nodes = {{"GET /b", {1, 2}}, {"GET /a/x", {10.5f, -3.4f}}, {"GET /a", {-2.5f, 0.4f}}};
    // Changing the zoom alone is enough for the view to be written, with its offsets still 0 and
    // the zoom to three decimals.
    layout.zoom = 0.75f;
    EXPECT_EQ(core::json_to_compact_text(core::Json::object(checks::layout_entries(layout))),
              R"({"nodes":[["GET /a",-3,0],["GET /a/x",11,-3],["GET /b",1,2]],"view":[0,0,0.750]})");
    // With everything at its default the view and the env are left out, yet nodes is still written
    // as an empty list.
    layout = {};
    EXPECT_EQ(core::json_to_compact_text(core::Json::object(checks::layout_entries(layout))), R"({"nodes":[]})");
    layout.env = ".env.local";
    EXPECT_EQ(core::json_to_compact_text(core::Json::object(checks::layout_entries(layout))),
              R"({"nodes":[],"env":".env.local"})");
}

TEST(BenchFiles, readers_take_what_they_can_and_default_the_rest) {
    // Shared by the three tables below. The expected text is compact, so these cases test content
    // and leave the indentation to the golden files.
    struct Case {
        const char* name;
        const char* file;
        std::string read;  // what the reader made of it, written back
    };
    auto checks_of = [](const core::Json& v) { return checks::checks_text(checks::read_checks(v)); };
    const std::string empty_checks = "{\n  \"on_ready\": false,\n  \"checks\": []\n}\n";
    // Numbers that are negative, fractional, quoted or too large for their field read as 0 instead
    // of being cut to fit; 1e3 reads as 0 too, although 1000 would fit. A check whose url is not a
    // string is dropped whole, but a bad "last" costs just the run. A header needs two leading
    // strings: ["A","b","c"] keeps A and b, while ["X"] and [1,"x"] go.
    const std::vector<Case> checks_cases = {
        {"minus_fraction_and_text_read_0",
         R"({"checks":[{"method":"GET","url":"/","last":{"status":-1,"ms":1.5,"at":"9","reason":3}}]})",
         R"({"on_ready":false,"checks":[{"method":"GET","url":"/","last":{"status":0,"reason":"","ms":0,"at":0,"head":""}}]})"},
        {"too_wide_for_the_field",
         R"({"checks":[{"method":"GET","url":"/","last":{"status":70000,"ms":99999999999,"at":1e3}}]})",
         R"({"on_ready":false,"checks":[{"method":"GET","url":"/","last":{"status":0,"reason":"","ms":0,"at":0,"head":""}}]})"},
        {"first_repeated_key_wins", R"({"on_ready":true,"on_ready":false,"checks":[{"method":"GET","url":"/a","url":"/b"}]})",
         R"({"on_ready":true,"checks":[{"method":"GET","url":"/a"}]})"},
        {"made_and_on_ready_only_when_true", R"({"on_ready":1,"checks":[{"method":"GET","url":"/","made":"true"}]})",
         R"({"on_ready":false,"checks":[{"method":"GET","url":"/"}]})"},
        {"bad_entries_dropped", R"({"checks":[{"method":"GET","url":5},"x",{"method":"GET","url":"/ok","last":7}]})",
         R"({"on_ready":false,"checks":[{"method":"GET","url":"/ok"}]})"},
        {"header_pairs", R"({"checks":[{"method":"GET","url":"/","headers":[["Accept","text/plain"],"lone",["X"],["A","b","c"],[1,"x"]]}]})",
         R"({"on_ready":false,"checks":[{"method":"GET","url":"/","headers":[["Accept","text/plain"],["A","b"]]}]})"},
        {"not_an_object", "[]", R"({"on_ready":false,"checks":[]})"},
    };
    for (const Case& c : checks_cases) {
        SCOPED_TRACE(c.name);
        // The writer's text is indented, so it is parsed again and made compact before the
        // comparison.
        EXPECT_EQ(core::json_to_compact_text(parsed(checks_of(parsed(c.file)))), c.read);
    }
    // Compared with the full indented text, so a Json holding nothing must still give both keys
    // and the final newline.
    EXPECT_EQ(checks_of(core::Json()), empty_checks);

    auto layout_of = [](const char* file) {
        return core::json_to_compact_text(core::Json::object(checks::layout_entries(checks::read_layout(parsed(file)))));
    };
    // Zoom is held between 0.2 and 2, so 5 becomes 2.000 and 0.1 becomes 0.200 while the offsets
    // stay. A view without three numbers is ignored as a whole. Repeated nodes are list entries,
    // not object keys, so here the later one wins: GET /a ends at 3, 4. An env name with a slash
    // or backslash is ignored and the default stays.
    const std::vector<Case> layout_cases = {
        {"zoom_clamped_high", R"({"view":[10,20,5]})", R"({"nodes":[],"view":[10,20,2.000]})"},
        {"zoom_clamped_low", R"({"view":[10,20,0.1]})", R"({"nodes":[],"view":[10,20,0.200]})"},
        {"view_of_two", R"({"view":[10,20]})", R"({"nodes":[]})"},
        {"view_with_text", R"({"view":[1,"a",1]})", R"({"nodes":[]})"},
        {"nodes_later_key_wins_bad_skipped", R"({"nodes":[["GET /a",1,2],["GET /a",3,4],[5,1,1],["GET /b",1],["GET /c","x",1]]})",
         R"({"nodes":[["GET /a",3,4]]})"},
        {"decided_strings_only", R"({"decided":["a",1,"b"]})", R"({"nodes":[],"decided":["a","b"]})"},
        {"env_name_taken", R"({"env":".env.local"})", R"({"nodes":[],"env":".env.local"})"},
        {"env_path_ignored", R"({"env":"../secrets/.env"})", R"({"nodes":[]})"},
        {"env_backslash_ignored", R"({"env":"a\\.env"})", R"({"nodes":[]})"},
        {"flows_file_of_an_array", "[]", R"({"nodes":[]})"},
    };
    for (const Case& c : layout_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout_of(c.file), c.read);
    }

    // Empty layout entries are passed, so the text holds nothing but the flows key.
    auto flows_of = [](const char* file) {
        return core::json_to_compact_text(parsed(checks::flows_text(checks::read_flows(parsed(file)), {})));
    };
    // A missing "failed" means the run passed, so an unusable one must not be dropped: "x" becomes
    // 0 and the run still counts as failed. That 0 can stand beside an empty step list, so code
    // that uses it as an index has to check the length first.
    const std::vector<Case> flow_cases = {
        {"flow_without_name_dropped", R"({"flows":[{"steps":[]},{"name":"F"}]})", R"({"flows":[{"name":"F","steps":[]}]})"},
        {"step_not_an_object_is_empty", R"({"flows":[{"name":"F","steps":[3]}]})",
         R"({"flows":[{"name":"F","steps":[{"method":"","url":""}]}]})"},
        {"run_without_failed_passed", R"({"flows":[{"name":"F","last":{"at":1,"steps":[5]}}]})",
         R"({"flows":[{"name":"F","steps":[],"last":{"at":1,"ms":0,"steps":[{"status":0,"ms":0,"reason":"","head":"","took":[]}]}}]})"},
        {"failed_that_is_no_index_is_the_first", R"({"flows":[{"name":"F","last":{"failed":"x"}}]})",
         R"({"flows":[{"name":"F","steps":[],"last":{"at":0,"ms":0,"steps":[],"failed":0}}]})"},
        {"last_not_an_object", R"({"flows":[{"name":"F","last":[]}]})", R"({"flows":[{"name":"F","steps":[]}]})"},
    };
    for (const Case& c : flow_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flows_of(c.file), c.read);
    }
}

// A project folder with the .tessaloo folder inside it, where the bench files live. The write and
// read methods work on raw bytes there, past the bench code, so tests can plant any text and see
// exactly what a save left.
struct ProjectDir {
    fs::path dir;
    explicit ProjectDir(const char* name) : dir(fs::path(testing::TempDir()) / name) {
        fs::remove_all(dir);
        fs::create_directories(dir / ".tessaloo");
    }
    ~ProjectDir() { fs::remove_all(dir); }
    void write(const char* name, std::string_view text) const {
        std::ofstream(dir / ".tessaloo" / name, std::ios::binary) << text;
    }
    std::string read(const char* name) const {
        std::ifstream in(dir / ".tessaloo" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string project() const { return dir.string(); }
};

TEST(BenchFiles, a_damaged_flows_file_is_kept_and_its_save_says_why) {
    ProjectDir project("bench-damaged");
    // The array is never closed, so this is not JSON and the flows load as empty.
    project.write("flows.json", "{\"flows\": [");
    project.write("checks.json", kChecksGolden);
    checks::BenchState bench = checks::load_bench(project.project());
    EXPECT_TRUE(bench.flows.empty());
    // Each file is read on its own: the damaged flows do not keep the three checks from loading.
    EXPECT_EQ(bench.checks.checks.size(), 3u);
    // Gives the bench something to save. Writing it would replace the damaged text, which may
    // still be repairable by hand, with this one flow.
    bench.flows.push_back({"New"});
    auto saved = checks::save_flows_file(project.project(), bench);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "flows.json could not be read (it is not JSON): fix or remove it");
    EXPECT_EQ(checks::not_saved_title(checks::BenchFile::flows), "The flows were not saved");
    EXPECT_EQ(project.read("flows.json"), "{\"flows\": [");
    // The other files still save.
    bench.checks.on_ready = false;
    ASSERT_TRUE(checks::save_bench_checks(project.project(), bench));
    EXPECT_EQ(checks::load_bench(project.project()).checks, bench.checks);
    // The damaged file is still in place after the checks were saved, so a new load again gives no
    // flows.
    EXPECT_TRUE(checks::load_bench(project.project()).flows.empty());
}

TEST(BenchFiles, missing_files_load_as_defaults_and_save_whole) {
    ProjectDir project("bench-missing");
    // Removes the folder itself, not just its files, so loading must cope without it and the first
    // save has to create it.
    fs::remove_all(project.dir / ".tessaloo");
    checks::BenchState bench = checks::load_bench(project.project());
    EXPECT_TRUE(bench.checks.checks.empty() && bench.requests.empty() && bench.flows.empty());
    EXPECT_FALSE(bench.checks.on_ready);
    EXPECT_EQ(bench.layout, checks::BenchLayout{});
    bench.flows.push_back({"Flow 1", {{"GET", "/a"}}});
    bench.layout.env = ".env.local";
    // This one call stores the flows and the layout, which is why the env choice is back after the
    // next load.
    ASSERT_TRUE(checks::save_flows_file(project.project(), bench));
    ASSERT_TRUE(checks::save_bench_requests(project.project(), bench));
    checks::BenchState again = checks::load_bench(project.project());
    EXPECT_EQ(again.flows, bench.flows);
    EXPECT_EQ(again.layout.env, ".env.local");
    // An empty list still gives a complete file, not an empty or absent one.
    EXPECT_EQ(project.read("requests.json"), "{\n  \"requests\": []\n}\n");
}

TEST(BenchFiles, a_failed_write_leaves_the_old_file_and_no_temporary) {
    ProjectDir project("bench-failed-write");
    // A folder in the file's place: the rename over it fails.
    fs::create_directories(project.dir / ".tessaloo" / "checks.json" / "inside");
    checks::BenchState bench;
    EXPECT_FALSE(checks::save_bench_checks(project.project(), bench));
    EXPECT_TRUE(fs::is_directory(project.dir / ".tessaloo" / "checks.json" / "inside"));
    // The new text is written beside the target and then renamed, so a failed rename must also
    // delete this file. The check goes by name: if the writer's suffix changes, change it here
    // too, or this line passes without testing anything.
    EXPECT_FALSE(fs::exists(project.dir / ".tessaloo" / "checks.json.tmp"));
}

}  // namespace
