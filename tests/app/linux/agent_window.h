#pragma once
// A window's App with a project open, the stand-in coding-agent tools on the
// PATH, its own settings folder and HOME, and the tool listener running;
// events and pane output are applied as the event loop would.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "app/app.h"
#include "app/projectopen.h"
#include "app/frame.h"
#include "app/hosts/manager.h"
#include "app/project/project.h"
#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "space/agents/managertools.h"
#include "term/selection.h"
#include "tests/plat/env_fixture.h"
#include "tests/app/linux/headless_host.h"
#include "tests/app/opened.h"
#include "tests/core/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFakes = fs::path(TESSALOO_SOURCE_DIR) / "tests/space/agents/linux/fakes";

struct AgentWindow {
    fs::path root;
    ScopedEnv env;
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<app::AppHost> host;

    // `tools` are the stand-ins on the PATH ("claude", "codex").
    explicit AgentWindow(const std::string& name, std::initializer_list<const char*> tools) {
        root = make_unique_temp_folder("tessaloo-agents-" + name);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "log");
        fs::create_directories(root / "home");
        fs::create_directories(project() / ".tessaloo");
        for (const char* tool : tools) fs::copy_file(kFakes / tool, root / "bin" / tool);
        env.set("PATH", core::path_to_utf8(root / "bin") + ":/usr/bin:/bin");
        env.set("HOME", core::path_to_utf8(root / "home"));
        env.set("TESSALOO_DIR", core::path_to_utf8(settings()));
        env.set("FAKE_AGENT_LOG", core::path_to_utf8(root / "log"));
        host = test::make_headless_host(flag, core::path_to_utf8(settings()));
        agents::start_tool_server(app().manager, app::manager_host(app()));
        app::open_project_folder(app(), app().project, core::path_to_utf8(project()));
        if (!test::finish_opening(*host)) ADD_FAILURE() << "the project's files were not read";
    }
    ~AgentWindow() {
        app::close_project(app(), app().project);
        app::close_all_panes(app().terminals);
        host.reset();
        fs::remove_all(root);
    }
    app::App& app() { return host->app; }
    fs::path project() const { return root / "shop"; }
    fs::path settings() const { return root / "settings"; }
    agents::ManagerChat& chat() { return *agents::current_manager_chat(app().manager, app::manager_context(app())); }

    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            app::drain_app_events(*host);
            app::parse_waiting_output(app(), std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // The saved start of each run of a stand-in ("claude" or "codex"); the
    // "--help" the model list asks of a tool when a project opens is no run.
    std::vector<core::Json> runs(const std::string& tool) {
        std::vector<core::Json> found;
        for (const auto& entry : fs::directory_iterator(root / "log")) {
            const std::string file = entry.path().filename().string();
            if (!file.starts_with(tool + "-") || !file.ends_with(".args")) continue;
            auto text = core::read_file(core::path_to_utf8(entry.path()));
            auto json = text ? core::json_parse(*text) : std::nullopt;
            if (!json) continue;
            const core::Json* args = json->get("args");
            const auto* list = args ? args->as_array() : nullptr;
            if (list && list->size() == 1 && (*list)[0].is_string() && *(*list)[0].as_string() == "--help") continue;
            found.push_back(*json);
        }
        return found;
    }
    // What the pane's screen shows, row by row.
    std::string screen(std::size_t index) {
        std::string text;
        const term::Terminal& grid = app().terminals.panes[index].grid;
        for (int y = 0; y < grid.rows; ++y) text += term::row_text(grid.screen.row_span(y)) + "\n";
        return text;
    }
    std::vector<std::string> toast_titles() const {
        std::vector<std::string> titles;
        for (const auto& toast : host->app.project.toasts) titles.push_back(toast.title);
        return titles;
    }
};


// The strings of a JSON array.
inline std::vector<std::string> texts(const core::Json* array) {
    std::vector<std::string> out;
    if (!array) return out;
    if (!array->as_array()) return out;
    for (const core::Json& item : *array->as_array()) out.push_back(item.as_string() ? *item.as_string() : "?");
    return out;
}

inline bool has_python() { return fs::exists("/usr/bin/python3"); }

}  // namespace
