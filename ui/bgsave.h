// Latest-wins background saves for files the UI saves often (a diagram's
// layout): every request writes on a thread of its own so the UI never
// waits for the disk, and of the requests for one file only the latest
// content reaches it. Saves of different files never cancel each other.
#pragma once

#include <cstdint>
#include <string>

namespace quorl {

struct SaveJob {
    std::string path;
    std::string data;
    std::uint64_t generation = 0; // the save counter right after this request
};

// Takes the next generation for the path (the latest request for that path
// from now on) and starts a thread that runs run_save_job. When no thread
// can be started the save runs on the caller's thread. Returns the job's
// generation.
std::uint64_t request_save(std::string path, std::string data);

// The save thread's body: under the process-wide save lock, writes the data
// atomically (parent folders created) unless a newer request for the same
// path was made meanwhile. A failed write leaves the previous file in place
// and is not reported.
void run_save_job(SaveJob job);

// Blocks until every requested save has finished (for quitting, and tests).
void wait_for_saves();

} // namespace quorl
