#pragma once
// Running the installer a runtime problem offers: the command is chosen
// again when it runs (never taken from what the card drew), started as an
// argument vector on the PATH the probes used, its output sent line by line
// to the space log and its end told in a notice.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/installers.h"
#include "space/scan/tool.h"

namespace scan {

struct InstallNotice {
    std::string title;
    std::string detail;
    bool failed = false;
    friend bool operator==(const InstallNotice&, const InstallNotice&) = default;
};

// `log` and `notice` are called on the install's own thread; the host hands
// them on to the UI thread.
struct InstallHost {
    std::function<void(std::string)> log;          // one line of the space log
    std::function<void(InstallNotice)> notice;     // once, when the installer has ended or failed to start
    std::function<void(std::function<void()>)> start_thread;  // runs a job off the UI thread
};

// "Installing node 20 with fnm": the background command's title.
std::string install_title(const ToolRequirement& requirement, const InstallCommand& command);

// Runs the command to its end on this thread.
void run_install(const ToolRequirement& requirement, const InstallCommand& command, std::string_view search_path,
                 const InstallHost& host);

// Chooses the command for the requirement and the installers again and, when
// there is one, starts it on a job thread; false (nothing runs) when there is none.
bool run_install_action(const ToolRequirement& requirement, const std::vector<std::string>& installers,
                        std::string search_path, const InstallHost& host);

}  // namespace scan
