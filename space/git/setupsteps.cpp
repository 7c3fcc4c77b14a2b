/*
 * Compares a plan's pinned runtimes with what the computer check found and turns the gap into
 * work. On Windows the gap becomes install steps placed between making the folder and making the
 * app; elsewhere it becomes messages for the user, with at most one command offered to run for
 * them. Both sides ask the same question of a pin, so they agree on what is lacking. The functions
 * keep no state and work from the check handed in; the online probe at the end is apart from this
 * and reads the environment and the network.
 */
#include "space/git/setupsteps.h"

#include <algorithm>
#include <initializer_list>

#include "plat/host.h"
#include "plat/online.h"
#include "plat/paths.h"

namespace git {

namespace {

// The exact id and the accept and no-prompt switches let the command run as an unattended step,
// with nobody there to answer a question.
std::string winget(std::string_view id) {
    return "winget install -e --id " + std::string(id) +
           " --accept-source-agreements --accept-package-agreements --disable-interactivity";
}

// Null means the runtime was not looked for, an empty optional that it was looked for and not
// found; callers treat both as lacking. The pointer leads into the check, so it is good only as
// long as the check's list stays unchanged.
const std::optional<std::string>* found_version(const ComputerCheck& check, std::uint8_t kind) {
    for (const auto& [runtime, version] : check.runtimes)
        if (runtime == kind) return &version;
    return nullptr;
}

bool has_tool(const ComputerCheck& check, std::string_view tool) {
    return std::find(check.tools.begin(), check.tools.end(), tool) != check.tools.end();
}

// A found version that cannot be read counts as good enough.
bool pin_is_met(const RuntimePin& pin, const ComputerCheck& check, const InstallRules& rules) {
    const auto* version = found_version(check, static_cast<std::uint8_t>(pin.kind));
    if (!version || !*version) return false;
    // Only a clear No fails the pin, so Unreadable passes. An installed runtime with an odd
    // version string therefore causes no install step and no message.
    return rules.version_fits(pin.range, **version) != VersionFit::No;
}

bool has_runtime(const ComputerCheck& check, std::uint8_t kind) {
    const auto* version = found_version(check, kind);
    return version && *version;
}

// uv can show up in the tool list or as a probed runtime with a version, and either is enough.
bool has_uv(const ComputerCheck& check) {
    const auto* uv = found_version(check, kRuntimeUv);
    return has_tool(check, "uv") || (uv && *uv);
}

// What the user is asked to install where nothing is installed for them.
std::string_view runtime_name(RuntimeKind kind) {
    switch (kind) {
        case RuntimeKind::Node: return "Node 22";
        case RuntimeKind::Bun: return "Bun";
        case RuntimeKind::Deno: return "Deno";
        case RuntimeKind::Python: return "Python 3.12";
        case RuntimeKind::Rust: return "Rust (stable)";
        case RuntimeKind::Pnpm: return "pnpm";
    }
    return "A runtime";
}

// Adds one or two steps for a pin that is not met. Where a version manager is used, its own step
// comes first and is left out when the check has it, because the runtime's command calls that
// manager. With no fnm, a Node pin gives two steps of 8 and 30 MB; with fnm, just the 30 MB one.
void add_installs(std::vector<SetupStep>& steps, const RuntimePin& pin, const ComputerCheck& check) {
    auto add = [&](std::string label, std::string command, std::uint32_t size) {
        steps.push_back({std::move(label), std::move(command), size, StepKind::InstallTool});
    };
    switch (pin.kind) {
        case RuntimeKind::Node:
            if (!has_tool(check, "fnm")) add("Install fnm, Node's version manager", winget("Schniz.fnm"), 8);
            add("Install Node 22 through fnm", "fnm install 22 && fnm default 22", 30);
            break;
        case RuntimeKind::Bun:
            add("Install Bun", winget("Oven-sh.Bun"), 40);
            break;
        case RuntimeKind::Deno:
            add("Install Deno", winget("DenoLand.Deno"), 45);
            break;
        case RuntimeKind::Python: {
            if (!has_uv(check))
                add("Install uv, Python's version manager", winget("astral-sh.uv"), 20);
            add("Install Python 3.12 through uv", "uv python install 3.12", 25);
            break;
        }
        case RuntimeKind::Rust:
            if (!has_tool(check, "rustup")) add("Install rustup, Rust's version manager", winget("Rustlang.Rustup"), 15);
            add("Install Rust (stable) through rustup", "rustup toolchain install stable", 250);
            break;
        case RuntimeKind::Pnpm:
            // This goes through npm, so npm must be there when the step runs. Steps follow the
            // order of the plan's pins.
            add("Install pnpm", "npm install -g pnpm@9.15.4", 15);
            break;
    }
}

// The first of the commands whose tool the computer has.
std::optional<std::string> first_there(const ComputerCheck& check,
                                       std::initializer_list<std::pair<std::string_view, std::string_view>> ways) {
    for (const auto& [tool, command] : ways)
        if (has_tool(check, tool)) return std::string(command);
    return std::nullopt;
}

}  // namespace

// Every system without Windows' command lookup is treated as Linux here, so it gets messages
// instead of winget steps.
SetupSystem this_setup_system() {
    return plat::command_rules().windows_lookup ? SetupSystem::Windows : SetupSystem::Linux;
}

// The order matters: runtimes come before the scaffolder that needs them, and the answers are
// saved last, after the move into the project's folder. Steps with an empty command have no
// command line to run; their kind tells the runner what to do.
std::vector<SetupStep> build_setup_steps(const SetupPlan& plan, const ComputerCheck& check, bool with_git,
                                         const InstallRules& rules) {
    std::vector<SetupStep> steps;
    steps.push_back({with_git ? "Make the folder and its git repository" : "Make the folder", "", 0,
                     StepKind::MakeFolder});
    if (rules.system == SetupSystem::Windows)
        for (const RuntimePin& pin : plan.pins)
            if (!pin_is_met(pin, check, rules)) add_installs(steps, pin, check);
    steps.push_back({"Make the app with " + plan.scaffolder, plan.scaffold_command, 0, StepKind::MakeApp});
    if (!plan.follow_up.empty()) {
        std::string joined;
        // The commands run as one shell line, and "&&" stops at the first that fails: "a" and "b"
        // become "a && b", where b runs only if a succeeded.
        for (const std::string& command : plan.follow_up) joined += (joined.empty() ? "" : " && ") + command;
        steps.push_back({"Add the formatter, linter and test runner", joined, 0, StepKind::AddTools});
    }
    steps.push_back({"Add .env, a passing test, CLAUDE.md and AGENTS.md", "", 0, StepKind::WriteFiles});
    steps.push_back({"Put it in the project's folder", "", 0, StepKind::MoveIn});
    steps.push_back({"Save the answers in .tessaloo/project.json", "", 0, StepKind::SaveAnswers});
    return steps;
}

// Picks from what the check found and runs nothing. Version managers are listed before system
// package managers, which install whatever version they carry where the command names none.
std::optional<std::string> install_command(RuntimeKind runtime, const ComputerCheck& check) {
    switch (runtime) {
        case RuntimeKind::Node:
            return first_there(check, {{"fnm", "fnm install 22"},
                                       {"volta", "volta install node@22"},
                                       {"apt-get", "sudo apt-get install nodejs npm"},
                                       {"dnf", "sudo dnf install nodejs npm"},
                                       {"pacman", "sudo pacman -S nodejs npm"},
                                       {"brew", "brew install node@22"}});
        case RuntimeKind::Pnpm:
            return first_there(check, {{"corepack", kCorepackPnpm},
                                       {"npm", "npm install -g pnpm"},
                                       {"pacman", "sudo pacman -S pnpm"},
                                       {"brew", "brew install pnpm"}});
        case RuntimeKind::Bun:
            return first_there(check, {{"npm", "npm install -g bun"}, {"brew", "brew install bun"}});
        case RuntimeKind::Deno:
            return first_there(check, {{"npm", "npm install -g deno"}, {"brew", "brew install deno"}});
        case RuntimeKind::Python:
            // Asked apart from the list below because uv may be known only as a probed runtime,
            // while the list looks at tools alone.
            if (has_uv(check)) return std::string("uv python install 3.12");
            return first_there(check, {{"pyenv", "pyenv install 3.12"},
                                       {"apt-get", "sudo apt-get install python3"},
                                       {"dnf", "sudo dnf install python3.12"},
                                       {"pacman", "sudo pacman -S python"},
                                       {"brew", "brew install python@3.12"}});
        case RuntimeKind::Rust:
            return first_there(check, {{"rustup", "rustup toolchain install stable"},
                                       {"apt-get", "sudo apt-get install rustc cargo"},
                                       {"dnf", "sudo dnf install rust cargo"},
                                       {"pacman", "sudo pacman -S rust"},
                                       {"brew", "brew install rust"}});
    }
    return std::nullopt;
}

std::optional<std::string> uv_install_command(const ComputerCheck& check) {
    return first_there(check, {{"pipx", "pipx install uv"}, {"pacman", "sudo pacman -S uv"}, {"brew", "brew install uv"}});
}

// Uses the same test as the install steps, so a message goes away once a new check finds a fitting
// version. One Python pin can give two messages, one for Python and one for uv.
std::vector<std::string> missing_tool_messages(const SetupPlan& plan, const ComputerCheck& check,
                                               const InstallRules& rules) {
    std::vector<std::string> messages;
    if (rules.system == SetupSystem::Windows) return messages;
    auto missing = [&](std::string_view tool, const std::optional<std::string>& command) {
        std::string how = "install it";
        // Corepack's command enables pnpm and does not read well after "install it with", so it is
        // recognised by its text and worded as "run".
        if (command && *command == kCorepackPnpm) how = "run " + *command;
        else if (command) how += " with " + *command;
        messages.push_back(std::string(tool) + " is missing: " + how + ", then Check again");
    };
    for (const RuntimePin& pin : plan.pins) {
        if (!pin_is_met(pin, check, rules)) missing(runtime_name(pin.kind), install_command(pin.kind, check));
        // Python projects are made and run with uv, which Windows installs beside Python.
        if (pin.kind == RuntimeKind::Python && !has_uv(check)) missing("uv", uv_install_command(check));
    }
    return messages;
}

// Only the corepack command is ever offered; the other install commands are just named in the
// messages, and several of those need sudo.
std::optional<std::string> offered_install_command(const SetupPlan& plan, const ComputerCheck& check,
                                                   const InstallRules& rules) {
    if (rules.system == SetupSystem::Windows || !has_tool(check, "corepack")) return std::nullopt;
    for (const RuntimePin& pin : plan.pins)
        if (pin.kind == RuntimeKind::Pnpm && !pin_is_met(pin, check, rules)) return std::string(kCorepackPnpm);
    return std::nullopt;
}

// pnpm must have a found version to count as present, while for npm it is enough to be among the
// tools.
bool npm_stands_in_for_pnpm(const ComputerCheck& check) {
    return !has_runtime(check, static_cast<std::uint8_t>(RuntimeKind::Pnpm)) && has_tool(check, "npm");
}


ProbeTarget registry_probe_target(std::optional<std::string_view> registry) {
    const ProbeTarget public_registry{std::string(kOnlineProbeHost), 443};
    if (!registry) return public_registry;
    std::string_view rest = *registry;
    std::uint16_t port = 0;
    if (rest.starts_with("https://")) {
        port = 443;
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        port = 80;
        rest.remove_prefix(7);
    } else {
        return public_registry;
    }
    // Cuts off path, query and fragment. With none of them the search gives npos and the whole
    // rest is kept.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.find('@') != std::string_view::npos) return public_registry;  // no credentials in the address
    std::string_view host = rest;
    // The last colon starts the port, except when the text ends in "]": then the colons belong to
    // a bracketed IPv6 address, as in "[::1]", and the scheme's port stays.
    if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos && !rest.ends_with(']')) {
        host = rest.substr(0, colon);
        const std::string_view digits = rest.substr(colon + 1);
        std::uint32_t value = 0;
        // Five digits at most keeps the sum at 99999 or below, so it cannot overflow before the
        // range check that guards the narrowing to 16 bits.
        if (digits.empty() || digits.size() > 5) return public_registry;
        for (char c : digits) {
            if (c < '0' || c > '9') return public_registry;
            value = value * 10 + std::uint32_t(c - '0');
        }
        if (value == 0 || value > 65535) return public_registry;
        port = static_cast<std::uint16_t>(value);
    }
    // Brackets come off after the port is split: "[::1]:4873" gives host "::1" and port 4873. The
    // colon is allowed in the check below for such addresses.
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':';
    });
    if (!plain || host.starts_with('-')) return public_registry;
    return {std::string(host), port};
}

bool is_online() {
    using namespace std::chrono_literals;
    std::optional<std::string> registry = plat::env("npm_config_registry");
    // The lower-case name wins, and an empty value counts as unset, so it does not hide the
    // upper-case one.
    if (!registry || registry->empty()) registry = plat::env("NPM_CONFIG_REGISTRY");
    if (registry && registry->empty()) registry.reset();
    const ProbeTarget target = registry_probe_target(registry);
    return plat::can_connect(target.host, target.port, 3s);
}

// Takes names from the step labels, so those must keep starting with "Install ": "Install Bun" is
// listed as "Bun" with 40.
std::vector<std::pair<std::string, std::uint32_t>> tools_to_install(const std::vector<SetupStep>& steps) {
    std::vector<std::pair<std::string, std::uint32_t>> tools;
    for (const SetupStep& step : steps) {
        if (step.kind != StepKind::InstallTool) continue;
        std::string_view name = step.label;
        while (name.starts_with("Install ")) name.remove_prefix(8);
        tools.emplace_back(std::string(name), step.size_mb);
    }
    return tools;
}

}  // namespace git
