#pragma once
// One GUI instance per installation and user: a second start of the same
// program file tells the running one to show itself and quits.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// "tessaloo-" and 16 lower-case hex digits of a hash of the program's path.
std::string instance_name();

// The name for a given program path (already case-folded where the system's
// paths ignore case).
std::string instance_name_for(std::string_view program_path);

// SipHash-1-3 of the bytes with the two 64-bit keys.
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1);

// True when another instance runs and has been asked to show itself (the
// caller then quits); false when this process is the first (or the first one
// did not answer in time, and this one starts as a normal instance). The first
// instance raises ShowApp each time a later start asks.
bool ensure_single_instance();

}  // namespace plat
