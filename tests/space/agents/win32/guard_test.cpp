// The guard with Windows paths: drive letters, either separator, and names
// that differ only in letter case naming the same folder.

#include "space/agents/guard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>

#include "core/json.h"
#include "core/path.h"

namespace fs = std::filesystem;

namespace {

std::string write_to(const std::string& path) {
    std::string input = R"({"tool_name":"Write","tool_input":{"file_path":)";
    core::json_write_string(path, input);
    return input + "}}";
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string forward(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

}  // namespace

TEST(GuardOnWindows, paths_compare_as_windows_names_them) {
    const fs::path shop = fs::temp_directory_path() / ("tessaloo-guard-win-" + std::to_string(std::random_device()())) / "Shop";
    fs::create_directories(shop / "app");
    const std::string project = core::path_to_utf8(shop);
    const std::string app = core::path_to_utf8(shop / "app");
    const struct {
        std::string file;
        bool allow;
    } cases[] = {
        {app + "\\main.c", true},
        {upper(app) + "\\MAIN.C", true},           // the same folder in other letters
        {forward(app) + "/new/deep.c", true},      // either separator
        {app + "\\..\\app\\x.c", true},
        {app + "\\..\\docs\\a.md", false},
        {app + "2\\main.c", false},
        {app + "\\..\\..\\outside.c", false},
        {"Z:\\other\\app\\main.c", false},           // another drive
        {"\\\\server\\share\\app\\main.c", false},  // another machine's folder
    };
    for (const auto& c : cases) {
        const agents::GuardVerdict verdict = agents::guard_decision({"role", project, "shell", "app"}, write_to(c.file));
        EXPECT_EQ(verdict.allow, c.allow) << c.file << ": " << verdict.reason;
    }
    std::error_code ec;
    fs::remove_all(shop.parent_path(), ec);
}
