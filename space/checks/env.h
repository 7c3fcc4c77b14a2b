#pragma once
// The bench's environment: the project's env files, the chosen one, the
// {{env.NAME}} names the flows use and their values, and how a value is
// shown without giving a secret away.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/checks/bench.h"

namespace checks {

// ".env" first, then by bytes (a prefix before what it begins).
bool env_file_order(std::string_view a, std::string_view b);

// Six bullets for a name that speaks of a secret (SECRET, PASSWORD, PASS,
// TOKEN, KEY, PRIVATE in any case); else the value, cut after 28 characters.
std::string value_display(std::string_view name, std::string_view value);

// The names of the {{env.NAME}} placeholders of the flows' urls, headers
// and bodies, each once, in order of first use.
std::vector<std::string> env_names_used(const std::vector<Flow>& flows);

// NAME's value in the env file `env_file` of the project folder; else, when
// `process_env` allows it, in the program's own environment (valid UTF-8
// only); else nothing.
struct EnvValue {
    std::string text;
    bool from_process = false;  // the program's own environment gave it
};
std::optional<EnvValue> env_value(std::string_view project, std::string_view env_file, std::string_view name,
                                  bool process_env = true);

// Lists the env files, keeps the chosen one while it is there (else the
// first, else ".env") and finds the flows' names and their values.
void refresh_env_uses(BenchState& bench, std::string_view project);

// localhost, 127.0.0.0/8 written as four numbers, or ::1: where the
// program's own environment may be sent.
bool is_loopback_host(std::string_view host);

}  // namespace checks
