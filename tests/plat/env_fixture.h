#pragma once
// Sets environment variables for one test and puts the old values back after.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/paths.h"

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) plat::set_env(it->first, it->second);
    }
    void set(const std::string& name, std::optional<std::string> value) {
        saved_.emplace_back(name, plat::env(name));
        if (value)
            plat::set_env(name, std::string_view(*value));
        else
            plat::set_env(name, std::nullopt);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
