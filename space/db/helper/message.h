#pragma once
// PostgreSQL's frontend/backend protocol, version 3, as bytes: the messages
// this client sends, and the reading of what a server sends (a type byte, a
// big-endian length that counts itself, the body). A reader of server bytes
// fails as a value on anything malformed; it never trusts a length.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/db/wire.h"

namespace dbhelper::pg {

// The text forms of the workspace's own table reads and row writes: ISO
// dates with numeric offsets in one fixed zone, the plain interval form,
// and floats with every digit they need, so that a shown key reads back as
// itself. Set for a page's read, and for reading a row write's values,
// alone: the write itself, and the user's own SQL, run under the database's
// and the role's settings.
inline constexpr std::pair<std::string_view, std::string_view> session_text_forms[] = {
    {"DateStyle", "ISO"},
    {"IntervalStyle", "postgres"},
    {"extra_float_digits", "3"},
    {"TimeZone", "UTC"},
};

// Messages the client sends.
std::string startup(std::string_view user, std::string_view database);
std::string ssl_request();
std::string cancel_request(std::int32_t process, std::int32_t secret);
std::string password(std::string_view text);
std::string sasl_initial(std::string_view mechanism, std::string_view data);
std::string sasl_response(std::string_view data);
std::string query(std::string_view sql);
// The unnamed statement; parameters without a type given (0, or past the
// end of `types`) are left for the server to infer.
std::string parse(std::string_view sql, const std::vector<std::uint32_t>& types = {});
// The unnamed portal over the unnamed statement; parameters and results as text.
std::string bind(const std::vector<std::optional<std::string>>& parameters);
std::string describe_portal();
std::string describe_statement();
std::string execute(std::uint32_t max_rows);  // 0: every row
std::string sync();
std::string copy_fail(std::string_view reason);
std::string terminate();

struct Message {
    char type = 0;
    std::string body;
};

// Cuts server messages out of the bytes as they arrive.
class MessageReader {
public:
    // A message longer than this is refused from its length alone, before
    // its bytes are gathered: the stream is then lost. Nothing longer could
    // reach the workspace in one frame anyway.
    static constexpr std::size_t max_message_bytes = db::max_frame_bytes;

    void feed(std::string_view bytes);
    std::expected<std::optional<Message>, std::string> next();

private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

// The fields of an ErrorResponse or NoticeResponse.
struct Notice {
    std::string severity;  // as the server localises it
    std::string code;      // SQLSTATE
    std::string message;
    std::optional<std::string> detail;
    std::optional<std::string> hint;
    std::optional<std::uint32_t> position;
};
std::expected<Notice, std::string> parse_notice(std::string_view body);

struct Field {
    std::string name;
    std::uint32_t type = 0;  // the type's oid
};
std::expected<std::vector<Field>, std::string> parse_row_description(std::string_view body);
std::expected<std::vector<std::optional<std::string>>, std::string> parse_data_row(std::string_view body);
// The parameter types of a ParameterDescription, as oids.
std::expected<std::vector<std::uint32_t>, std::string> parse_parameter_description(std::string_view body);

struct Authentication {
    std::int32_t code = 0;  // 0 done, 3 clear text, 5 MD5, 10 SASL, 11 SASL continue, 12 SASL final
    std::string data;       // the MD5 salt, the SASL mechanisms or data
};
std::expected<Authentication, std::string> parse_authentication(std::string_view body);
// The names in an AuthenticationSASL list.
std::vector<std::string> sasl_mechanisms(std::string_view data);

struct BackendKey {
    std::int32_t process = 0;
    std::int32_t secret = 0;
};
std::expected<BackendKey, std::string> parse_backend_key(std::string_view body);
std::expected<std::pair<std::string, std::string>, std::string> parse_parameter_status(std::string_view body);
std::expected<std::string, std::string> parse_command_complete(std::string_view body);
// The row count a command tag ends with ("INSERT 0 3" gives 3).
std::uint64_t tag_count(std::string_view tag);

}  // namespace dbhelper::pg
