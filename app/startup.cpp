#include "app/startup.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <utility>

#include "app/app.h"
#include "app/crash.h"
#include "app/frame.h"
#include "app/hosts/linux.h"
#include "app/hosts/manager.h"
#include "app/hosts/zen.h"
#include "core/config.h"
#include "core/palette.h"
#include "core/spaces.h"
#include "plat/autostart.h"
#include "plat/events.h"
#include "plat/instance.h"
#include "plat/paths.h"
#include "plat/tray.h"
#include "plat/window.h"
#include "plat/launch.h"
#include "core/path.h"
#include "space/agents/guard.h"
#include "space/eco/mapserver.h"
#include "space/eco/quietrun.h"
#include "space/eco/reader.h"
#include "space/agents/mcp.h"
#include "space/agents/toolsearch.h"
#include "space/git/clone.h"
#include "plat/host.h"
#include "space/linux/adminstep.h"
#include "space/linux/messages.h"
#include "space/linux/wsl.h"
#include "space/zen/hooks.h"
#include "space/zen/notchmode.h"
#include "term/oneshot.h"

namespace app {

namespace {

constexpr float main_width = 1280;  // 96-DPI units
constexpr float main_height = 800;
constexpr float main_min_width = 480;
constexpr float main_min_height = 300;

// A settings file that could not be used, as a toast: the message without
// the program name that standard error's line starts with.
ProjectToast file_problem_toast(std::string_view line) {
    constexpr std::string_view kProgramPrefix = "tessaloo: ";
    if (line.starts_with(kProgramPrefix)) line.remove_prefix(kProgramPrefix.size());
    return {"A settings file could not be used", std::string(line), 3};
}

int run_gui(bool pack_continue) {
    const std::string settings_dir = plat::settings_dir();
    install_crash_log(settings_dir);
    if (plat::ensure_single_instance()) return 0;

    // A damaged file falls back to defaults (and says so on standard error).
    core::ConfigLoad config = core::load_config(settings_dir);

    plat::MainWindow main =
        plat::create_main_window("Tessaloo", main_width, main_height, main_min_width, main_min_height, false);
    const bool has_tray = plat::create_tray_icon(main.window);

    const plat::WindowHandle window = main.window;
    AppChannel channel = make_app_channel(main.wake_flag, [window] { plat::post_wake(window); });

    // The App is built where the event loop keeps it, so what start-up hands
    // out by reference (the settings rows' effects) stays valid.
    const auto host = std::make_shared<AppHost>(AppHost{App{}, std::move(channel.events), std::chrono::steady_clock::now(),
                                                        plat::env("TESSALOO_STATS").has_value()});
    App& app = host->app;
    app.window.handle = main.window;
    app.wake = channel.wake;
    // The tray's menu shows the window again and quits: closing may hide it there.
    app.zen.has_tray = has_tray;
    app.zen.setting = config.settings.zen;
    app.ui.view = new_main_view_state(main.window);
    app.project.settings_dir = settings_dir;
    std::string recent_problem;
    app.project.recent = views::load_recent(settings_dir, &recent_problem);
    app.window.scale = static_cast<float>(plat::window_dpi(main.window)) / 96.0f;
    app.settings.choices = setting_choices(config.settings, plat::autostart_enabled());
    app.settings.derived = derive_settings(config.settings);
    app.settings.palettes = core::build_palettes(config.settings);
    app.settings.theme = core::theme_index(config.settings.theme);
    apply_window_frame_colours(app);
    core::SpacesLoad spaces = core::read_spaces(settings_dir);  // a problem is on standard error already
    app.views.saved = std::move(spaces.spaces);
    // A windowed program has no console on Windows: each file problem that
    // went to standard error is shown in the window too.
    for (const std::optional<std::string>& problem : {config.problem, spaces.problem, std::optional(recent_problem)})
        if (problem && !problem->empty()) app.project.toasts.push_back(file_problem_toast(*problem));
    // The title bar band drags the window; its edges resize it.
    plat::set_drag_areas(main.window, plat::DragAreas{{}, static_cast<std::int32_t>(5 * app.window.scale),
                                                      static_cast<std::int32_t>(36 * app.window.scale)});

    // Without a notch window the main window is shown at start.
    plat::show_window(main.window);
    start_presenting(app);
    start_terminals(app);
    // The Linux pack: whether this system can run it, the firmware help kept
    // from before a restart, and the set-up going on after that restart.
    app.pack.available = plat::has_wsl();
    app.pack.saved_steps = pack::read_bios_steps(pack::pack_folder());
    if (pack_continue) pack::continue_pack_setup(app.pack, pack_host(app));
    // The agent menus know from the start which coding agents are installed.
    agents::relocate_agent_tools(app.manager, manager_host(app));
    // The agents report busy and idle through hooks of ours, unless the
    // user switched them off.
    if (config.settings.zen_hooks != false) start_hook_install(app.wake);
    // What the Zen rows of the settings reach beyond config.toml.
    app.settings.zen_row_effects.zen_cleanup = [](bool autostart) { zen::zen_cleanup(autostart); };
    app.settings.zen_row_effects.strip_agent_hooks = [wake = app.wake](bool install) {
        zen::HooksChecked checked{zen::strip_agent_hooks(install)};
        if (!checked.problems.empty()) wake_app(wake, std::move(checked));
    };
    app.settings.zen_row_effects.move_notch = [&app](bool bottom) { zen::move_notch(app.zen, bottom, zen_host(app)); };

    plat::run_event_loop([host](const plat::WindowEvent& event) { return frame_driver(*host, event); });
    return 0;
}

}  // namespace

std::vector<std::string> note_arguments(std::span<const std::string> args) {
    if (args.size() <= 2) return {};
    return {args.begin() + 2, args.end()};
}

Mode mode_of(std::span<const std::string> args) {
    if (args.size() < 2) return Mode::Gui;
    if (args[1] == "hook") return Mode::Hook;
    if (args[1] == "zen-cleanup") return Mode::ZenCleanup;
    if (args[1] == "note") return Mode::Note;
    if (args[1] == "guard") return Mode::Guard;
    if (args[1] == "mcp") return Mode::Mcp;
    if (args[1] == "run") return Mode::Run;
    return Mode::Gui;
}

int run(std::span<const std::string> args) {
    // The Linux pack's elevated step and firmware restart end with their
    // step's own exit code, before any window or instance hand-over.
    if (auto code = pack::run_pack_mode(args)) return *code;
    // The askpass mode, "tessaloo askpass <prompt>": git names this program
    // in GIT_ASKPASS and runs it with its prompt as the one argument; the
    // sealed sign-in and the clone's host ride in the environment of that
    // one git process. Anything it does not answer exits 1.
    const bool askpass_word = args.size() == 3 && args[1] == "askpass";
    if (askpass_word || (args.size() == 2 && plat::env("TESSALOO_ASKPASS"))) {
        auto sealed = plat::env("TESSALOO_ASKPASS");
        auto host = plat::env("TESSALOO_ASKPASS_HOST");
        if (!sealed || !host) return 1;
        auto answer = git::askpass_answer(askpass_word ? args[2] : args[1], *sealed, *host);
        if (!answer) return 1;
        (void)plat::write_std(plat::StdStream::Output, *answer + "\n");
        return 0;
    }
    switch (mode_of(args)) {
        case Mode::Hook: term::relay_hook(term::process_io()); return 0;
        case Mode::Note: return term::note_command(note_arguments(args), term::process_io());
        case Mode::Guard: return agents::guard_command(note_arguments(args), term::process_io());
        case Mode::Mcp: {
            // Outside a Manager's session (no relay named) it is the
            // project's code map server for the coding agents.
            if (!plat::env("TESSALOO_MCP_PORT")) {
                std::error_code error;
                eco::MapServer server;
                server.project = eco::find_run_project(core::path_to_utf8(std::filesystem::current_path(error)));
                server.version = program_version;
                server.now = eco::system_seconds;
                return eco::map_server_command(
                    server,
                    [](char* buffer, std::size_t size) -> std::size_t {
                        auto got = plat::read_std_input(buffer, size);
                        return got ? *got : 0;
                    },
                    [](std::string_view bytes) { (void)plat::write_std(plat::StdStream::Output, bytes); });
            }
            agents::McpStreams io;
            io.env = [](std::string_view name) { return plat::env(name); };
            io.read = [](char* buffer, std::size_t size) -> std::size_t {
                auto got = plat::read_std_input(buffer, size);
                return got ? *got : 0;
            };
            io.write = [](std::string_view bytes) { (void)plat::write_std(plat::StdStream::Output, bytes); };
            return agents::mcp_command(io, program_version);
        }
        case Mode::Run: {
            std::error_code error;
            const auto here = std::filesystem::current_path(error);
            const std::vector<std::string> words(args.begin() + 2, args.end());
            const eco::QuietRun ran =
                eco::quiet_run(words, eco::find_run_project(core::path_to_utf8(here)), eco::system_seconds());
            (void)plat::write_std(plat::StdStream::Output, ran.shown);
            return ran.exit_code;
        }
        case Mode::ZenCleanup: {
            // Before an uninstall: nothing of the program is left behind
            // in the user's session or in the agents' settings.
            zen::zen_cleanup(false);
            for (const std::string& problem : zen::strip_agent_hooks(false))
                (void)plat::write_std(plat::StdStream::Error, "tessaloo: " + problem + "\n");
            return 0;
        }
        case Mode::Gui: break;
    }
    return run_gui(args.size() >= 2 && args[1] == "--pack-continue");
}

}  // namespace app
