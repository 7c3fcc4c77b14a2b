#pragma once
// The preparation a SCRAM password goes through before it is hashed: the
// SASLprep profile of stringprep (non-ASCII spaces mapped to a space, some
// code points mapped to nothing, NFKC, then the profile's refusals). The
// server prepares the password it stores the same way.

#include <string>
#include <string_view>

namespace dbhelper {

// The prepared password; the password itself when it is not UTF-8, holds
// what the profile refuses or maps to nothing at all (a SCRAM server then
// expects it unprepared).
std::string saslprep(std::string_view password);

}  // namespace dbhelper
