#pragma once
// The readers of a service process's output: one thread per output pipe
// turns the raw bytes into clean lines with their log level, and the reader
// that finishes last waits for the process and reports the end of the
// output with its exit code, so the UI thread never waits for a process.
//
// The service reader sends its lines as App events through a
// ServiceNotifier.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plat/launch.h"
#include "space/services/notify.h"
#include "space/services/process.h"
#include "space/services/service.h"

namespace services {

// A pipe is read in pieces of this size; a line keeps its first
// kMaxLineBytes bytes, the rest of an over-long line is dropped.
inline constexpr std::size_t kReadPieceBytes = 8192;
inline constexpr std::size_t kMaxLineBytes = 4096;

// Takes one line; false once its receiver has gone (reading then stops).
using LineSink = std::function<bool(OutputLine)>;

// Turns pieces of a pipe's bytes into lines as they come: split at carriage
// returns and line feeds, empty lines skipped, decoded as UTF-8 (a broken
// byte becomes U+FFFD), escape sequences removed, and a line that is blank
// after that dropped, unless it is the last one without a line end.
class OutputLineSplitter {
public:
    explicit OutputLineSplitter(LineSink sink);
    // Hands on the lines the piece ends; false once the sink has gone.
    bool take(std::string_view piece);
    // Hands on the last line when it had no line end.
    void finish();

private:
    LineSink sink_;
    std::string line_;
};

// Reads the pipe to its end (or a read error) and hands on each line, as
// OutputLineSplitter splits them.
void read_output_lines(const plat::Stream& pipe, const LineSink& sink);

// What the readers of one process share: how many still read, and the
// process that the last of them waits for.
struct ReaderFamily {
    std::atomic<std::uint32_t> reading{0};
    ServiceProcessHandle process;
};
using ReaderFamilyHandle = std::shared_ptr<ReaderFamily>;

// Sends the pipe's lines as Line events of run `run` of entry `id`, then
// closes the pipe.
void service_output_reader(plat::Stream pipe, const ServiceNotifier& notifier, std::uint64_t id, std::uint64_t run);

// Thread body: service_output_reader, then counts itself out of the family;
// the last reader waits for the process and sends Output ended with its
// exit code.
void service_reader_thread(plat::Stream pipe, ServiceNotifier notifier, std::uint64_t id, std::uint64_t run,
                           ReaderFamilyHandle family);

}  // namespace services
