#pragma once
// Opens a link with the system: a URL in the default browser, a file in the
// user's editor at its line, or, without an editor, the file manager at the
// file or folder. The opener process is waited for on a short-lived thread of
// its own, so nothing is left behind.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/link.h"

namespace plat {

enum class OpenOutcome {
    Started,
    Refused,  // the editor command held a character it may not: nothing was started
};

// `editor` is the editor setting of config.toml. A failure to start the
// opener is written to the standard error stream ("tessaloo: cannot open
// ...") and handed back.
std::expected<OpenOutcome, std::string> open_link(const core::Link& link, std::optional<std::string_view> editor);

// Opens a web page file of the program's own (a full path) in the user's
// browser, so that what the page leads to never stands in a command line.
// The error is the system's words when the opener could not be started.
// Where the opener says only later that it found no browser (Linux:
// xdg-open's exit status), `failed` is called with the words, once, from
// another thread.
std::expected<void, std::string> open_page_in_browser(const std::string& page,
                                                      std::function<void(std::string)> failed);

// Opens a web address (http or https) in the user's browser. The error says
// in plain words, for the user, why no browser could be started and what to
// do about it; where the opener says only later that it found none (Linux:
// xdg-open's exit status), `failed` is called with such words, once, from
// another thread.
std::expected<void, std::string> open_address_in_browser(std::string_view address,
                                                         std::function<void(std::string)> failed);

}  // namespace plat
