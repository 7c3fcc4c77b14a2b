#pragma once
// A project folder with the Manager chats around it as the window holds
// them: the stand-in coding-agent tools on the PATH, its own settings folder
// and HOME, the tools located as the task Work finds them, the panes' relay
// and the Manager's tool listener running. Lines and tool calls are taken
// on the test's thread, as the window's event loop would.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/search_path.h"
#include "space/agents/managertools.h"
#include "space/agents/tools.h"
#include "term/relay.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/agents/manager_fixture.h"
#include "tests/core/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFakes = fs::path(TESSALOO_SOURCE_DIR) / "tests/space/agents/linux/fakes";

struct ManagerProject {
    fs::path root;
    ScopedEnv env;
    TestManagerHost test;
    agents::ManagerChats state;
    std::unique_ptr<term::Relay> relay;  // the panes' relay, whose token the Manager never gets

    // `tools` are the stand-ins on the PATH ("claude", "codex").
    explicit ManagerProject(const std::string& name, std::initializer_list<const char*> tools) {
        root = make_unique_temp_folder("tessaloo-manager-" + name);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "log");
        fs::create_directories(root / "home");
        fs::create_directories(project() / ".tessaloo");
        for (const char* tool : tools) fs::copy_file(kFakes / tool, root / "bin" / tool);
        env.set("PATH", core::path_to_utf8(root / "bin") + ":/usr/bin:/bin");
        env.set("HOME", core::path_to_utf8(root / "home"));
        env.set("TESSALOO_DIR", core::path_to_utf8(settings()));
        env.set("FAKE_AGENT_LOG", core::path_to_utf8(root / "log"));
        test.settings_dir = core::path_to_utf8(settings());
        test.open(core::path_to_utf8(project()));
        const std::string search = plat::refreshed_path();
        test.tools[0] = agents::locate_agent_tool(agents::AgentKind::ClaudeCode, search);
        test.tools[1] = agents::locate_agent_tool(agents::AgentKind::Codex, search);
        auto started = term::Relay::start([](term::HookMessage) {}, [](term::NoteRequest, term::RelayStop&) { return term::NoteReply{}; });
        if (started) relay = std::move(*started);
        agents::start_tool_server(state, host());
    }
    ~ManagerProject() {
        agents::close_manager_chats(state, host());
        state.tool_server.reset();
        fs::remove_all(root);
    }
    agents::ManagerHost host() { return test.host(); }
    fs::path project() const { return root / "shop"; }
    fs::path settings() const { return root / "settings"; }
    agents::ManagerChat& chat() { return *agents::current_manager_chat(state, test.context()); }
    const std::vector<ManagerToast>& toasts() const { return test.toasts; }

    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        return test.pump_until(state, done, limit);
    }
    // The saved start of each run of a stand-in ("claude" or "codex").
    std::vector<core::Json> runs(const std::string& tool) {
        std::vector<core::Json> found;
        for (const auto& entry : fs::directory_iterator(root / "log")) {
            const std::string file = entry.path().filename().string();
            if (!file.starts_with(tool + "-") || !file.ends_with(".args")) continue;
            auto text = core::read_file(core::path_to_utf8(entry.path()));
            if (auto json = text ? core::json_parse(*text) : std::nullopt) found.push_back(*json);
        }
        return found;
    }
    std::vector<std::string> toast_titles() const {
        std::vector<std::string> titles;
        for (const ManagerToast& toast : test.toasts) titles.push_back(toast.title);
        return titles;
    }
};

// The strings of a JSON array.
std::vector<std::string> texts(const core::Json* array) {
    std::vector<std::string> out;
    if (!array) return out;
    if (!array->as_array()) return out;
    for (const core::Json& item : *array->as_array()) out.push_back(item.as_string() ? *item.as_string() : "?");
    return out;
}

bool has_python() { return fs::exists("/usr/bin/python3"); }

}  // namespace
