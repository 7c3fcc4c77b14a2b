/*
 * Splits a pipe's bytes into lines and sends them on; the readers of one command share a counter,
 * so that the last to finish sends the end.
 */
#include "space/services/output.h"

#include <array>
#include <string_view>

namespace services {

namespace {

bool send_line(const OutputSend& send, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return send(std::string(line));
}

// Sends the pipe's lines; false once the receiver has gone.
bool send_lines(const plat::Stream& pipe, const OutputSend& send) {
    std::array<char, 4096> buffer{};
    std::string pending;
    for (;;) {
        auto read = plat::read_stream(pipe, buffer.data(), buffer.size());
        if (!read || *read == 0) break;  // the end, or a pipe that broke: what came is sent
        pending.append(buffer.data(), *read);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            if (!send_line(send, std::string_view(pending).substr(start, end - start))) return false;
        // What follows the last line feed waits for the next read, since a line may span several
        // reads.
        pending.erase(0, start);
        while (pending.size() > kMaxOutputLine) {
            if (!send(pending.substr(0, kMaxOutputLine))) return false;
            pending.erase(0, kMaxOutputLine);
        }
    }
    return pending.empty() || send_line(send, pending);
}

}  // namespace

void command_output_reader(plat::Stream pipe, LiveReaders live, OutputSend send) {
    const bool receiver_there = send_lines(pipe, send);
    pipe.close();
    // fetch_sub returns the count before the subtraction, so 1 means that no other reader is left.
    // Without a counter this reader counts as the last.
    const bool last = !live || live->fetch_sub(1) == 1;
    if (last && receiver_there) send(std::nullopt);
}

}  // namespace services
