#pragma once
// What the helper does for each request on one open connection: read the
// schema from the catalogues, page a table's rows with quoted names and
// bound filter values, run the user's SQL under the write flag's rules,
// write one row, run a script in one transaction.

#include <functional>
#include <memory>
#include <optional>

#include "space/db/helper/connection.h"
#include "space/db/request.h"
#include "space/db/wire.h"

namespace dbhelper {

inline constexpr std::string_view one_statement_please = "With writes off, run one statement at a time.";
inline constexpr std::string_view row_changed_or_gone =
    "The row changed or is gone since it was read: nothing was written. Reload to see it now.";

class Session {
public:
    explicit Session(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

    Connection& connection() { return *connection_; }
    // Called just before a write's COMMIT, or a statement that commits by
    // itself, goes to the server.
    void set_commit_notice(std::function<void()> notice) { commit_notice_ = std::move(notice); }

    db::AnswerBody read_schema();
    db::AnswerBody fetch_rows(const db::FetchRowsRequest& request);
    db::AnswerBody count_rows(const db::FilteredTableRequest& request);
    // `cancelled` tells whether a CancelQuery for this run has come: checked
    // before the user's statement goes out.
    db::AnswerBody run_sql(const db::RunSqlRequest& request, const std::function<bool()>& cancelled);
    db::AnswerBody write_row(const db::WriteRowRequest& request);
    db::AnswerBody run_script(const db::RunScriptRequest& request);

private:
    db::AnswerBody run_user_sql(const db::RunSqlRequest& request, const std::function<bool()>& cancelled);
    // Whether the last read-only run took the role that may only read.
    std::optional<bool> read_role_;
    bool superuser_ = false;  // the login, as that run found it
    db::RowsBody rows_body(ResultSet set);
    // The parameter values of `sql` as the types it takes them as read them
    // in the Data tab's fixed text forms, written out again in forms that
    // read the same under any session's settings; with those types.
    std::expected<std::pair<std::vector<std::optional<std::string>>, std::vector<std::uint32_t>>, db::ErrorBody>
    read_in_fixed_forms(std::string_view sql, const std::vector<std::optional<std::string>>& values);
    void committing() {
        if (commit_notice_) commit_notice_();
    }
    std::unique_ptr<Connection> connection_;
    std::function<void()> commit_notice_;
};

}  // namespace dbhelper
