/*
 * Downloads a batch of URLs with one run of the curl program. The requests go into a config file
 * in the work folder, the options onto the command line, and each response body into the file its
 * request names. Nothing here looks at curl's exit code, so callers must judge each request by its
 * output file.
 */
#include "space/deps/curl.h"

#include <algorithm>
#include <filesystem>

#include "core/file.h"
#include "core/text.h"
#include "plat/captured.h"
#include "plat/host.h"
#include "plat/search_path.h"

namespace deps {

namespace {

// A full path, so a curl.exe elsewhere on PATH is not picked up. SystemRoot "D:\Win" gives
// "D:\Win\System32\curl.exe".
std::string system32_curl() {
    std::string root = "C:\\Windows";
    for (const auto& [name, value] : plat::environment())
        if (core::ascii_iequals(name, "SystemRoot") && !value.empty()) root = value;  // Windows names ignore case
    if (root.back() != '\\' && root.back() != '/') root += '\\';
    return root + "System32\\curl.exe";
}

}  // namespace

std::expected<CurlCommand, std::string> curl_command() {
    CurlCommand command;
    if (plat::command_rules().windows_lookup) {
        command.program = system32_curl();
    } else if (auto found = plat::find_program_on_path("curl")) {
        command.program = *found;
    } else {
        return std::unexpected(std::string("curl.exe could not start: curl was not found on PATH"));
    }
    // -f keeps an HTTP error page from being saved as an answer; the time limits, in seconds,
    // apply to each transfer.
    command.args = {"-s", "-f", "-L", "-A", "tessaloo", "--connect-timeout", "8", "--max-time", "20"};
    return command;
}

// Inside a quoted config value a quote would end it, a backslash starts an escape and a line break
// could begin another option. The cast keeps UTF-8 bytes from counting as negative, hence below
// 0x20.
bool fits_curl_config(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

std::string curl_config(const std::vector<CurlRequest>& requests) {
    std::string text;
    for (const CurlRequest& request : requests) {
        std::string output = request.output;
        // Must come before the check, which would otherwise refuse every path with backslashes.
        std::replace(output.begin(), output.end(), '\\', '/');
        // Skips URL and output together, since curl pairs them in order.
        if (!fits_curl_config(request.url) || !fits_curl_config(output)) continue;
        text += "url = \"" + request.url + "\"\n";
        text += "output = \"" + output + "\"\n";
    }
    return text;
}

std::expected<void, std::string> run_curl(const CurlCommand& command) {
    plat::CapturePlan plan;
    plan.program = command.program;
    plan.args = command.args;
    auto run = plat::run_captured(plan, std::chrono::duration_cast<std::chrono::milliseconds>(kCurlBatchLimit));
    if (!run) return std::unexpected("curl.exe could not start: " + run.error().message);
    return {};
}

std::expected<void, std::string> run_curl_batch(const std::string& work_folder, const std::vector<CurlRequest>& requests,
                                                std::span<const std::string> options) {
    if (requests.empty()) return {};
    const std::string config = (std::filesystem::path(work_folder) / "curl.cfg").string();
    if (auto written = core::write_file_atomic(config, curl_config(requests)); !written)
        return std::unexpected(written.error());
    auto command = curl_command();
    if (!command) return std::unexpected(command.error());
    // Added after the defaults: curl takes the last value of a repeated option such as --max-time.
    command->args.insert(command->args.end(), options.begin(), options.end());
    command->args.insert(command->args.end(),
                         {"--parallel", "--parallel-max", std::to_string(kCurlParallel), "-K", config});
    return run_curl(*command);
}

}  // namespace deps
