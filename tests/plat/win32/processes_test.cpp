#include "plat/processes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "plat/piped.h"
#include "wine.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

std::string own_file_name() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path);
    return lower(text.substr(text.find_last_of("\\/") + 1));
}

}  // namespace

TEST(ProcessesWindows, the_list_holds_this_process_by_its_file_name) {
    const auto processes = plat::list_processes();
    const DWORD self = GetCurrentProcessId();
    auto found = std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.id == self; });
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(lower(found->name), own_file_name());
}

TEST(ProcessesWindows, reads_the_command_line_of_this_process) {
    auto line = plat::process_command_line(GetCurrentProcessId());
    if (!line && running_under_wine()) GTEST_SKIP() << "wine does not answer the process command-line query";
    ASSERT_TRUE(line);
    EXPECT_NE(lower(*line).find(own_file_name()), std::string::npos) << *line;
    EXPECT_EQ(plat::process_command_line(0xFFFFFFF0u), std::nullopt);
}

TEST(PipedWindows, a_child_on_null_streams_runs_without_pipes) {
    plat::PipedLaunch launch;
    launch.command_line = "echo unseen";
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    EXPECT_FALSE(child->output.valid());
    EXPECT_FALSE(child->input.valid());
    EXPECT_EQ(child->process.wait(), 0);
}
