#pragma once
// The project set-up preferences as settings-file entries: how the set-up
// words its questions, and whether it asks them.

#include <string>
#include <utility>
#include <vector>

namespace scan {

enum class SetupWording : unsigned char { Plain, Tech, None };

// ("setup_wording", "\"plain\"" / "\"tech\"" / "\"\""), then
// ("setup_questions", "true" / "false"): each a key and its value as TOML
// text, for the caller to write into config.toml.
std::vector<std::pair<std::string, std::string>> setup_preference_entries(bool questions, SetupWording wording);

}  // namespace scan
