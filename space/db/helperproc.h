#pragma once
// The database helper as a child process: started headless in a job of its
// own with all three streams piped, a writer thread that frames requests
// onto its input, a reader thread that cuts answer frames out of its output
// and decodes them, and a drainer of its error output (a helper that fills
// that pipe would otherwise stall). Dropping the link ends the job, the
// process and the threads.

#include <functional>
#include <string>
#include <string_view>

#include "space/db/client.h"

namespace db {

// The installed DB editor program when there is one under `local`, else the
// helper beside this program.
std::string helper_program(std::string_view local);

// A start for DbHelperClient that runs `program`; the reader's reports go to
// `post` from the reader's thread (the App hands them to the UI thread).
HelperStart helper_start(std::string program, std::function<void(HelperReport)> post);

}  // namespace db
