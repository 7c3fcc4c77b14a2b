/*
 * Keeps one process-wide handler in a function-local static, guarded by a mutex made the same way,
 * so both exist from their first use, even during static initialisation. fatal and the terminate
 * hook both go through report_fatal and abort once the handler returns.
 */
#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace core {

namespace {

void write_to_stderr(const FatalReport& report) {
    std::string text = fatal_report_text(report);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::mutex& handler_mutex() {
    static std::mutex m;
    return m;
}

FatalHandler& handler_slot() {
    static FatalHandler slot = write_to_stderr;
    return slot;
}

}  // namespace

std::string fatal_report_text(const FatalReport& report) {
    std::string text = "fatal error at ";
    text += report.file;
    text += ':';
    text += std::to_string(report.line);
    text += ':';
    text += std::to_string(report.column);
    text += ":\n";
    text += report.message;
    return text;
}

FatalHandler take_fatal_handler() {
    std::lock_guard lock(handler_mutex());
    FatalHandler old = std::move(handler_slot());
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly; a
    // second take then gets the default handler.
    handler_slot() = nullptr;
    if (!old) old = write_to_stderr;
    return old;
}

void set_fatal_handler(FatalHandler handler) {
    std::lock_guard lock(handler_mutex());
    handler_slot() = handler ? std::move(handler) : FatalHandler(write_to_stderr);
}

void report_fatal(const FatalReport& report) {
    FatalHandler handler;
    {
        // The lock covers only the copy: the handler runs outside it and may itself take or set a
        // handler without deadlock.
        std::lock_guard lock(handler_mutex());
        handler = handler_slot();
    }
    // The slot is empty between a take and the next set; a report in that gap still reaches
    // standard error.
    if (handler)
        handler(report);
    else
        write_to_stderr(report);
}

void fatal(std::string_view message, std::source_location where) {
    report_fatal({where.file_name(), static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column()),
                  std::string(message)});
    std::abort();
}

void route_terminate_to_fatal() {
    std::set_terminate([] {
        std::string message = "terminated without an error message";
        // Null when std::terminate ran without an exception, as when a joinable std::thread is
        // destroyed; the preset message then stands.
        if (std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                message = e.what();
            } catch (...) {
                message = "an unknown exception was not caught";
            }
        }
        // The place of an uncaught exception is not known here.
        report_fatal({"unknown", 0, 0, message});
        std::abort();
    });
}

}  // namespace core
