#pragma once
// What the pack server answers to each request line: "ping NONCE" gets
// "pong PROOF" (space/linux/server/proof.h), "auth TOKEN" gets "ok" for its
// own token and "refused" for any other.

#include <string>
#include <string_view>

namespace pack {

std::string server_reply(std::string_view line, std::string_view token);

}  // namespace pack
