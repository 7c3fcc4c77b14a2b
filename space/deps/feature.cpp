/*
 * Carries out the requests of the dependency view against DepsState, using only what DepsHost
 * offers. handle_request has one branch for each kind of request and passes jobs on to the update,
 * rollback and install functions. A check runs on its own thread and comes back as a posted
 * CheckFinished, which clears `checking` when it is applied.
 */
#include "space/deps/feature.h"

#include "core/overloaded.h"
#include "space/deps/view.h"

namespace deps {

std::vector<Package> check_packages(const std::vector<Declared>& declared) {
    std::vector<Package> packages;
    packages.reserve(declared.size());
    for (const Declared& d : declared) packages.push_back({d.name, d.eco, d.version});
    return packages;
}

bool check_dependency_updates(DepsState& state, const DepsHost& host) {
    // Besides a running check, a missing project, unread manifests or a host without threads or
    // posting also refuse the request, leaving the state as it was.
    if (host.project.empty() || !host.declared || state.checking || !host.start_thread || !host.post) return false;
    // Everything is captured by value because the thread can outlive `host` and the declared list.
    // It never touches `state`; the result travels only through `post`.
    auto body = [packages = check_packages(*host.declared), time = host.now_seconds ? host.now_seconds() : 0,
                 sources = host.sources, project = host.project, post = host.post] {
        post(CheckFinished{project, run_dependency_check(packages, time, sources)});
    };
    if (!host.start_thread(std::move(body))) {
        state.check_error = "its background thread could not start";
        return false;
    }
    state.check_error.clear();
    // Set only after the thread has started, so a failed start does not block the next check.
    state.checking = true;
    return true;
}

std::string vulnerability_link(std::string_view id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string link = "https://osv.dev/vulnerability/";
    for (char c : id) {
        // char may be signed; without the cast a byte from 0x80 up could give a negative index
        // into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            link += c;
        } else {
            // Each byte outside the plain set becomes three characters: "/" is 0x2F, so its halves
            // 2 and 15 give "%2F". A multi-byte character is escaped byte by byte.
            link += '%';
            link += kHex[byte >> 4];
            link += kHex[byte & 15];
        }
    }
    return link;
}

void handle_request(DepsState& state, const Request& request, const DepsHost& host) {
    std::visit(core::Overloaded{
                   [&](const request::OpenView& o) {
                       if (!host.project.empty()) load_dependency_state(state, host.project);
                       state.view_open = true;
                       // Only an opening from the stack resets the filter; otherwise the user's
                       // last choice stays.
                       if (o.from_stack) state.filter = static_cast<std::uint8_t>(DepsFilter::All);
                   },
                   [&](const request::CloseView&) { state.view_open = false; },
                   [&](const request::ShowStack&) {
                       state.view_open = false;
                       state.filter = static_cast<std::uint8_t>(DepsFilter::All);
                   },
                   [&](const request::CheckDependencies&) { check_dependency_updates(state, host); },
                   [&](const request::Update& u) {
                       if (host.declared)
                           update_dependency(state.updates, *host.declared, u.eco, u.name, u.version, host.jobs);
                   },
                   [&](const request::Rollback& r) { rollback_dependency(state.updates, r.eco, r.name, host.jobs); },
                   [&](const request::InstallDependencies& i) {
                       // The text must match one of the known commands, and the words that run
                       // come from that match. Anything else ends in a notice, with no job
                       // started.
                       const auto command = known_install_command(i.command);
                       if (!command) {
                           if (host.jobs.notice)
                               host.jobs.notice({"The dependencies were not installed",
                                                 i.command + ": not a command tessaloo runs", core::ToastLevel::Error});
                           return;
                       }
                       install_dependencies(state.updates, i.folder, *command, host.jobs);
                   },
                   [&](const request::StopJob&) { stop_run(state.updates, run_log_clock()); },
                   [&](const request::CloseLog&) { clear_run(state.updates); },
                   [&](const request::OpenReport& r) {
                       if (host.open_link) host.open_link(vulnerability_link(r.id));
                   },
               },
               request);
}

}  // namespace deps
