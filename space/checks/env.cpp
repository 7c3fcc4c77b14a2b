#include "space/checks/env.h"

#include <algorithm>

#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/listing.h"
#include "plat/paths.h"
#include "space/agents/projectacts.h"
#include "space/checks/helpers.h"

namespace checks {

namespace {

constexpr std::size_t kShownValueChars = 28;
constexpr std::string_view kSecretWords[] = {"SECRET", "PASSWORD", "PASS", "TOKEN", "KEY", "PRIVATE"};

// The names inside every {{env.NAME}} of `text`, in order.
void collect_env_names(std::string_view text, std::vector<std::string>& out) {
    for (std::size_t at = text.find("{{"); at != std::string_view::npos; at = text.find("{{", at)) {
        const std::size_t close = text.find("}}", at + 2);
        if (close == std::string_view::npos) return;
        std::string_view inside = core::trim_white_space(text.substr(at + 2, close - at - 2));
        if (inside.starts_with("env.")) {
            std::string name(inside.substr(4));
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
        }
        at = close + 2;
    }
}

}  // namespace

bool env_file_order(std::string_view a, std::string_view b) {
    if (a == kDefaultEnvFile || b == kDefaultEnvFile) return a == kDefaultEnvFile && b != kDefaultEnvFile;
    return a < b;
}

std::string value_display(std::string_view name, std::string_view value) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    for (std::string_view word : kSecretWords)
        if (upper.find(word) != std::string::npos) return "••••••";
    // A URL's password (scheme://user:password@host) is a secret too.
    std::string masked;
    if (const std::size_t scheme = value.find("://"); scheme != std::string_view::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t end = value.find_first_of("/?#", start);
        const std::string_view authority = value.substr(start, end == std::string_view::npos ? end : end - start);
        const std::size_t at_sign = authority.rfind('@');
        const std::size_t colon = authority.substr(0, at_sign == std::string_view::npos ? 0 : at_sign).find(':');
        if (at_sign != std::string_view::npos && colon != std::string_view::npos) {
            masked = std::string(value.substr(0, start + colon + 1)) + "••••••" + std::string(value.substr(start + at_sign));
            value = masked;
        }
    }
    std::size_t chars = 0, at = 0;
    while (at < value.size()) {
        if (chars == kShownValueChars) return std::string(value.substr(0, at)) + "…";
        at += core::decode_utf8(value, at).length;
        ++chars;
    }
    return std::string(value);
}

std::vector<std::string> env_names_used(const std::vector<Flow>& flows) {
    std::vector<std::string> out;
    for (const Flow& flow : flows)
        for (const FlowStep& step : flow.steps) {
            collect_env_names(step.url, out);
            collect_env_names(step.headers, out);
            collect_env_names(step.body, out);
        }
    return out;
}

std::optional<EnvValue> env_value(std::string_view project, std::string_view env_file, std::string_view name,
                                  bool process_env) {
    const std::string path = core::path_to_utf8(core::path_from_utf8(project) / core::path_from_utf8(env_file));
    if (auto value = agents::env_file_value(project, path, name)) return EnvValue{std::move(*value), false};
    if (!process_env) return std::nullopt;
    auto value = plat::env(name);
    if (!value || core::valid_utf8(*value) != *value) return std::nullopt;
    return EnvValue{std::move(*value), true};
}

void refresh_env_uses(BenchState& bench, std::string_view project) {
    bench.env_files.clear();
    if (auto entries = plat::list_folder(project))
        for (const plat::FolderEntry& entry : *entries)
            if (auto name = is_env_file(entry)) bench.env_files.push_back(std::move(*name));
    std::sort(bench.env_files.begin(), bench.env_files.end(), env_file_order);
    if (bench.env_files.empty()) bench.layout.env = std::string(kDefaultEnvFile);
    else if (std::find(bench.env_files.begin(), bench.env_files.end(), bench.layout.env) == bench.env_files.end())
        bench.layout.env = bench.env_files.front();
    bench.env_vars.clear();
    for (std::string& name : env_names_used(bench.flows)) {
        auto value = env_value(project, bench.layout.env, name);
        bench.env_vars.push_back({std::move(name), value ? std::optional(std::move(value->text)) : std::nullopt});
    }
}

bool is_loopback_host(std::string_view host) {
    if (core::ascii_iequals(host, "localhost") || host == "::1") return true;
    // Four decimal numbers of at most 255, the first 127.
    int parts = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned value = 0;
        while (digits < host.size() && host[digits] >= '0' && host[digits] <= '9' && digits < 3)
            value = value * 10 + static_cast<unsigned>(host[digits++] - '0');
        if (digits == 0 || value > 255 || (parts == 0 && value != 127)) return false;
        host.remove_prefix(digits);
        ++parts;
        if (parts == 4) return host.empty();
        if (!host.starts_with('.')) return false;
        host.remove_prefix(1);
    }
}

}  // namespace checks
