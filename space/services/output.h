#pragma once
// The readers of a started command's output: one thread per output pipe
// sends the command's lines as they come, and the last of them to reach its
// pipe's end sends the end of the output, once, after every line.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plat/launch.h"

namespace services {

// A line of the command's output, or its end (none). False when the
// receiver has gone: the reader then stops.
using OutputSend = std::function<bool(std::optional<std::string> line)>;

// How many readers of one command still read; each counts itself out.
using LiveReaders = std::shared_ptr<std::atomic<std::uint32_t>>;

// A line longer than this is sent in pieces of this size, so a program
// that never ends its line cannot fill the memory.
inline constexpr std::size_t kMaxOutputLine = 64 * 1024;

// Reads `pipe` to its end and sends each line without its line feed (a
// carriage return before it is dropped; a last line without one counts).
// Then counts itself out of `live`; the reader that was last sends the end.
// Blocks: run it on a thread of its own, with `live` set to the number of
// readers before the first one starts.
void command_output_reader(plat::Stream pipe, LiveReaders live, OutputSend send);

}  // namespace services
