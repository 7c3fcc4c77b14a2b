#pragma once
// How a give-up message states the wait it gave the server. The number is
// never more than the time waited: "did not answer within 7 seconds" after
// 7.0 s, never "within 8".

#include <chrono>
#include <string>

namespace dbhelper {

// "300 ms" below a second; else seconds to a tenth, rounded down:
// "1 second", "7 seconds", "10.3 seconds".
std::string wait_text(std::chrono::nanoseconds waited);

}  // namespace dbhelper
