/*
 * Builds the two set-up settings as TOML text; the wording carries its own quotes, while the
 * questions value is a bare boolean.
 */
#include "space/scan/setupprefs.h"

namespace scan {

std::vector<std::pair<std::string, std::string>> setup_preference_entries(bool questions, SetupWording wording) {
    std::string word;
    if (wording == SetupWording::Plain) word = "plain";
    if (wording == SetupWording::Tech) word = "tech";
    return {{"setup_wording", "\"" + word + "\""}, {"setup_questions", questions ? "true" : "false"}};
}

}  // namespace scan
