#pragma once
// MD5 (RFC 1321), only for the servers that still log users in with an MD5
// password hash; nothing here relies on it as a secure digest.

#include <string>
#include <string_view>

namespace dbhelper {

// The digest as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view bytes);

}  // namespace dbhelper
