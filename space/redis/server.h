#pragma once
// The server's own reports read into the browser's records: INFO's figures
// and CLIENT LIST's lines.

#include <string_view>
#include <vector>

#include "space/redis/events.h"

namespace redis {

ServerInfo parse_info(std::string_view text);
std::vector<ClientRow> parse_client_list(std::string_view text);

}  // namespace redis
