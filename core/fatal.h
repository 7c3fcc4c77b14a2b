#pragma once
// Fatal errors: a broken invariant stops the program. `fatal` builds a report
// (where it happened and what went wrong), hands it to the installed handler
// and aborts. The default handler writes the report to standard error; the GUI
// wraps it with its crash log, which keeps the old handler and calls it after.

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace core {

struct FatalReport {
    std::string file;
    unsigned line = 0;
    unsigned column = 0;
    std::string message;
};

// "fatal error at <file>:<line>:<column>:\n<message>": the words the default
// handler writes and the crash log records.
std::string fatal_report_text(const FatalReport& report);

using FatalHandler = std::function<void(const FatalReport&)>;

// Removes the current handler and returns it (the default one when none was
// installed), so that a new handler can wrap it.
FatalHandler take_fatal_handler();
void set_fatal_handler(FatalHandler handler);

// Reports through the current handler, then aborts. Never returns.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Runs the handler without aborting; `fatal` and the uncaught-exception path
// use it, and tests use it to see what a crash would record.
void report_fatal(const FatalReport& report);

// Routes uncaught exceptions (std::terminate) through the fatal handler, with
// the exception's text as the message.
void route_terminate_to_fatal();

}  // namespace core
