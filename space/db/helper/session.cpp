/*
 * Turns each request made on one connection into PostgreSQL statements and shapes the results into
 * an answer body. Names from requests pass through quote_name or quote_table, and values travel as
 * numbered parameters collected by Statement. A method that opens a transaction ends it before
 * returning, with ROLLBACK skipped once connection_ is lost, so the next request does not start
 * inside an old one. run_sql wraps run_user_sql and reports from read_role_ and superuser_, which
 * keep their values between runs. committing() is called ahead of each step that can make a write
 * permanent.
 */
#include "space/db/helper/session.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "space/db/helper/quote.h"
#include "space/db/helper/readonly.h"
#include "space/db/helper/sqltokens.h"

namespace dbhelper {

namespace {

// An error of the helper's own has just a message; sqlstate stays unset unless the caller fills it
// in, as the cancelled error in run_user_sql does.
db::ErrorBody helper_error(std::string message) {
    db::ErrorBody error;
    error.message = std::move(message);
    return error;
}

// The word must end where the tag ends or at a space, so "UPDATE 3" matches "UPDATE" while a
// longer word that merely begins with it does not.
bool starts_with_word(std::string_view tag, std::string_view word) {
    return tag.starts_with(word) && (tag.size() == word.size() || tag[word.size()] == ' ');
}

// Decides which command tags contribute an affected count: rows_body and run_script ask it. A
// SELECT's tag carries a number too, but that counts rows read.
bool is_write_tag(std::string_view tag) {
    return starts_with_word(tag, "INSERT") || starts_with_word(tag, "UPDATE") || starts_with_word(tag, "DELETE") ||
           starts_with_word(tag, "MERGE") || starts_with_word(tag, "COPY");
}

// The whole text has to be one number that fits: "42" gives 42, while NULL, an empty text, "42x"
// and a number beyond 64 bits give the fallback.
std::int64_t to_i64(const std::optional<std::string>& text, std::int64_t fallback) {
    if (!text) return fallback;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    return ec == std::errc() && end == text->data() + text->size() ? value : fallback;
}

// A missing cell and a NULL both read as empty text. Where NULL has a meaning of its own, as for a
// column's default, callers take row[i] directly instead. The reference points into the row, so it
// must not outlive it.
const std::string& cell(const db::ResultRow& row, std::size_t i) {
    static const std::string empty;
    return i < row.size() && row[i] ? *row[i] : empty;
}

// SQL text with its parameters, and the same statement as a user reads it
// with each value written in place.
struct Statement {
    // sql and shown grow together: both get the same text, and differ only where a value stands.
    // Add to them through text() and value() alone, or the placeholder numbers stop matching the
    // parameters.
    std::string sql;
    std::string shown;
    std::vector<std::optional<std::string>> parameters;

    void text(std::string_view piece) {
        sql += piece;
        shown += piece;
    }
    // The value is stored before its number is taken, because placeholders count from 1: the first
    // value becomes $1. A NULL is stored as well and takes a number like the others.
    void value(const std::optional<std::string>& v) {
        parameters.push_back(v);
        sql += "$" + std::to_string(parameters.size());
        shown += shown_literal(v);
    }
};

// Needs pg_class under the alias c and pg_namespace under n. The table read and the column read of
// read_schema share it so that both cover the same tables; a partition is left out, and its parent
// stands for it.
constexpr std::string_view kTableFilter =
    "c.relkind IN ('r','v','m','p','f') AND NOT c.relispartition AND n.nspname !~ '^pg_(toast|temp_)' "
    "AND n.nspname NOT IN ('pg_catalog', 'information_schema')";

// Appends " WHERE …" for the filters; the values go as parameters.
std::expected<void, std::string> add_filters(Statement& statement, const std::vector<db::Filter>& filters) {
    // Chooses between WHERE and AND. With no filters nothing is appended and the statement covers
    // the whole table. On an error the statement is left half built, so the caller has to drop it.
    bool first = true;
    for (const db::Filter& filter : filters) {
        auto column = quote_name(filter.column);
        if (!column) return std::unexpected(column.error());
        statement.text(first ? " WHERE " : " AND ");
        first = false;
        // The column against a bound value; NULL is never a value to compare with.
        const auto compare = [&](std::string_view op) -> std::expected<void, std::string> {
            if (!filter.value) return std::unexpected("The filter on " + filter.column + " needs a value.");
            statement.text(*column + " " + std::string(op) + " ");
            statement.value(filter.value);
            return {};
        };
        // Matches the value literally inside a pattern: the wildcards % and _ and the escape
        // character itself get a backslash. A contains filter for "5%_a" therefore sends
        // "%5\%\_a%". The column is cast to text so that numbers and dates can be searched too.
        const auto like = [&](std::string_view op, bool front, bool back) -> std::expected<void, std::string> {
            if (!filter.value) return std::unexpected("The filter on " + filter.column + " needs a value.");
            std::string pattern;
            for (char c : *filter.value) {
                if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
                pattern.push_back(c);
            }
            statement.text(*column + "::text " + std::string(op) + " ");
            statement.value((front ? "%" : "") + pattern + (back ? "%" : ""));
            return {};
        };
        // Starts out as success, so the cases that write IS NULL or IS NOT NULL straight into the
        // statement need not set it.
        std::expected<void, std::string> added;
        switch (filter.op) {
            // Equality with no value means "is null", because "= NULL" is true for no row in SQL.
            case db::filter_equals:
                if (filter.value) added = compare("=");
                else statement.text(*column + " IS NULL");
                break;
            // IS DISTINCT FROM keeps rows whose column is NULL; a plain <> gives NULL for them,
            // and WHERE would drop them.
            case db::filter_not_equals:
                if (filter.value) added = compare("IS DISTINCT FROM");
                else statement.text(*column + " IS NOT NULL");
                break;
            case db::filter_less: added = compare("<"); break;
            case db::filter_less_or_equal: added = compare("<="); break;
            case db::filter_greater: added = compare(">"); break;
            case db::filter_greater_or_equal: added = compare(">="); break;
            // Contains ignores case, while starts-with and ends-with respect it.
            case db::filter_contains: added = like("ILIKE", true, true); break;
            case db::filter_starts_with: added = like("LIKE", false, true); break;
            case db::filter_ends_with: added = like("LIKE", true, false); break;
            case db::filter_is_null: statement.text(*column + " IS NULL"); break;
            case db::filter_is_not_null: statement.text(*column + " IS NOT NULL"); break;
            // An unknown operator fails the whole request. Leaving the filter out would answer
            // with more rows than were asked for.
            default: return std::unexpected("The filter on " + filter.column + " has an operator this helper does not know.");
        }
        if (!added) return added;
    }
    return {};
}

// Whether the login may take the role that may only read, as SQL. The role
// came with PostgreSQL 14; a superuser may take any role, and from 16 on a
// member needs its membership's SET option.
std::string may_take_read_role() {
    // The order of the CASE branches matters. The version test comes first because older servers
    // have no such role, and 'SET' is asked only from 16 on, since earlier servers reject that
    // privilege name. session_user is the login and does not change when a role is taken.
    const std::string oid =
        "(SELECT oid FROM pg_catalog.pg_roles WHERE rolname = '" + std::string(db::read_only_role) + "')";
    return "CASE WHEN pg_catalog.current_setting('server_version_num')::int < 140000 THEN false "
           "WHEN (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user) THEN true "
           "WHEN pg_catalog.current_setting('server_version_num')::int >= 160000 THEN "
           "pg_catalog.pg_has_role(session_user, " + oid + ", 'SET') "
           "ELSE pg_catalog.pg_has_role(session_user, " + oid + ", 'MEMBER') END";
}

// Whether the session's login is a superuser, as SQL giving "true" or "false".
std::string login_is_superuser() {
    // Relies on session_user as well, so it gives the same answer before and after the run has
    // switched its role.
    return "(SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user)::text";
}

// The fixed text forms for the rest of the transaction: a page's reads and a
// row's write read and give values in them, whatever the user's SQL runs under.
std::string local_text_forms() {
    // Each setting starts with "; " so that the result can be glued straight onto a BEGIN. SET
    // LOCAL ends with the transaction, which leaves the session's own settings as they were.
    std::string sql;
    for (const auto& [name, value] : pg::session_text_forms)
        sql += "; SET LOCAL " + std::string(name) + " = '" + std::string(value) + "'";
    return sql;
}

// Positions past the end simply do not match, so callers can test the second word of a one-word
// text without checking the length. The word is compared exactly and is given in lower case.
bool word_at(const std::vector<SqlToken>& tokens, std::size_t i, std::string_view word) {
    return i < tokens.size() && tokens[i].kind == SqlTokenKind::word && tokens[i].text == word;
}

// Statements that the server refuses inside a transaction block (error 25001).
// Whether a statement of the text begins with COMMIT or END: the text
// commits on its own, before the wrapper's COMMIT.
bool commits_itself(const std::vector<SqlToken>& tokens) {
    // A statement begins at the first token or right after a ";". In "insert into t values (1);
    // commit" the word commit follows the ";" and counts; the END that closes a CASE expression
    // follows no ";" and does not.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if ((i == 0 || (tokens[i - 1].kind == SqlTokenKind::symbol && tokens[i - 1].text == ";")) &&
            (word_at(tokens, i, "commit") || word_at(tokens, i, "end")))
            return true;
    return false;
}

// Looks at the leading words, and for a few commands at a later CONCURRENTLY. The result picks the
// path in run_user_sql: true sends the statement on its own, false wraps it in BEGIN and COMMIT. A
// command missing here would be wrapped and then refused by the server.
bool runs_outside_transaction(const std::vector<SqlToken>& tokens) {
    if (word_at(tokens, 0, "vacuum") || (word_at(tokens, 0, "alter") && word_at(tokens, 1, "system"))) return true;
    for (std::string_view object : {"database", "tablespace", "subscription"})
        if ((word_at(tokens, 0, "create") || word_at(tokens, 0, "drop")) && word_at(tokens, 1, object)) return true;
    if ((word_at(tokens, 0, "commit") || word_at(tokens, 0, "rollback")) && word_at(tokens, 1, "prepared")) return true;
    if (word_at(tokens, 0, "reindex") && (word_at(tokens, 1, "system") || word_at(tokens, 1, "database"))) return true;
    if (word_at(tokens, 0, "discard") && word_at(tokens, 1, "all")) return true;
    // CREATE INDEX CONCURRENTLY, DROP INDEX CONCURRENTLY, REINDEX …
    // CONCURRENTLY, ALTER TABLE … DETACH PARTITION … CONCURRENTLY.
    if (word_at(tokens, 0, "create") || word_at(tokens, 0, "drop") || word_at(tokens, 0, "reindex") ||
        word_at(tokens, 0, "alter"))
        for (std::size_t i = 1; i < tokens.size(); ++i)
            if (word_at(tokens, i, "concurrently")) return true;
    return false;
}

// A COPY in the default text format, whose lines split into cells; CSV and
// binary lines are shown as they came.
bool copies_as_text(const std::vector<SqlToken>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (word_at(tokens, i, "csv") || word_at(tokens, i, "binary")) return false;
    return true;
}

// One field of COPY's text format with its backslash escapes read.
std::optional<std::string> copy_field(std::string_view field) {
    if (field == "\\N") return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out.push_back(field[i]);
            continue;
        }
        const char c = field[++i];
        // Reads up to most digits from position i, which must already be on the first one. It then
        // steps back by one, because the for loop moves on by itself. For \101 it reads 1, 0, 1 in
        // base 8, giving 65, the letter A, and leaves i on the last digit.
        const auto digits = [&](int base, std::size_t most) {
            int value = 0;
            std::size_t used = 0;
            while (used < most && i < field.size()) {
                const char d = field[i];
                const int v = d >= '0' && d <= '9' ? d - '0'
                              : base == 16 && d >= 'a' && d <= 'f' ? d - 'a' + 10
                              : base == 16 && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                                   : -1;
                if (v < 0 || v >= base) break;
                value = value * base + v;
                ++i;
                ++used;
            }
            --i;
            out.push_back(static_cast<char>(value));
        };
        switch (c) {
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'v': out.push_back('\v'); break;
            case 'x':
                // With no hex digit behind it, \x is just the letter x. Otherwise i moves onto the
                // first digit, as digits expects, so \x41 gives the letter A.
                if (i + 1 < field.size() && std::isxdigit(static_cast<unsigned char>(field[i + 1]))) {
                    ++i;
                    digits(16, 2);
                } else {
                    out.push_back('x');
                }
                break;
            default:
                // Up to three octal digits form one byte. Any other escaped character stands for
                // itself, which is how a doubled backslash becomes a single one.
                if (c >= '0' && c <= '7') digits(8, 3);
                else out.push_back(c);
        }
    }
    return out;
}

// COPY's lines as rows: each line one cell, or split at its tabs into
// cells named by their place.
void split_copy_lines(ResultSet& set, bool text_format) {
    // The widest line decides how many columns there are. Each incoming row must hold at least one
    // cell, since row[0] is read without a check.
    std::size_t width = 1;
    for (db::ResultRow& row : set.rows) {
        std::string line = row[0].value_or("");
        if (line.ends_with('\n')) line.pop_back();
        if (!text_format) {
            row[0] = std::move(line);
            continue;
        }
        db::ResultRow cells;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            cells.push_back(copy_field(std::string_view(line).substr(start, tab == std::string::npos ? tab : tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        width = std::max(width, cells.size());
        row = std::move(cells);
    }
    // Shorter rows are filled up with NULL cells so that each row has as many cells as there are
    // columns.
    for (db::ResultRow& row : set.rows) row.resize(width);
    if (!text_format) return;
    // The single field of the raw lines gives way to one field per cell, "column 1", "column 2"
    // and so on, to match the new rows.
    set.fields.clear();
    for (std::size_t i = 0; i < width; ++i) set.fields.push_back({"column " + std::to_string(i + 1), 25});
}

}  // namespace

// Type names are fetched for all fields in one call and paired by position, so type_names has to
// give one name per oid in the same order. The affected count is set just for write tags: an
// UPDATE with RETURNING that changed three rows answers with its rows and affected 3.
db::RowsBody Session::rows_body(ResultSet set) {
    db::RowsBody body;
    std::vector<std::uint32_t> oids;
    for (const pg::Field& field : set.fields) oids.push_back(field.type);
    const std::vector<std::string> types = connection_->type_names(oids);
    for (std::size_t i = 0; i < set.fields.size(); ++i) body.columns.push_back({set.fields[i].name, types[i]});
    body.rows = std::move(set.rows);
    body.cut = set.cut;
    if (is_write_tag(set.command)) body.affected = pg::tag_count(set.command);
    return body;
}

// Sends the whole catalogue read as one script, so it costs a single round trip, and REPEATABLE
// READ gives the six reads one snapshot: a table's oid in one result means the same table in the
// others.
db::AnswerBody Session::read_schema() {
    const std::string sql =
        "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;"
        // 0: tables and views
        "SELECT c.oid::int8::text, n.nspname, c.relname, c.relkind::text, CASE WHEN c.relkind = 'p' THEN "
        "(SELECT sum(GREATEST(p.reltuples, 0))::int8 FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class p "
        "ON p.oid = i.inhrelid WHERE i.inhparent = c.oid)::text WHEN c.relkind IN ('v') THEN NULL ELSE "
        "c.reltuples::int8::text END FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace WHERE " + std::string(kTableFilter) + " ORDER BY n.nspname, c.relname;"
        // 1: columns
        "SELECT a.attrelid::int8::text, a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), CASE WHEN "
        "a.attgenerated = '' THEN pg_catalog.pg_get_expr(d.adbin, d.adrelid) END, (NOT a.attnotnull)::text, "
        "CASE WHEN tn.nspname NOT IN ('pg_catalog', 'information_schema') AND t.typcategory <> 'A' THEN CASE "
        "WHEN tn.nspname = 'public' THEN t.typname::text ELSE tn.nspname || '.' || t.typname END END "
        "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN "
        "pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
        "JOIN pg_catalog.pg_namespace tn ON tn.oid = t.typnamespace LEFT JOIN pg_catalog.pg_attrdef d ON "
        "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attnum > 0 AND NOT a.attisdropped AND " +
        std::string(kTableFilter) + " ORDER BY a.attrelid, a.attnum;"
        // 2: primary keys, one row per column in key order
        "SELECT con.conrelid::int8::text, con.conname, a.attname, k.ord::text FROM pg_catalog.pg_constraint con "
        "CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, ord) JOIN pg_catalog.pg_attribute a "
        "ON a.attrelid = con.conrelid AND a.attnum = k.attnum WHERE con.contype = 'p' ORDER BY con.conrelid, k.ord;"
        // 3: foreign keys, one row per column pair
        "SELECT con.conrelid::int8::text, con.conname, rn.nspname, rc.relname, la.attname, ra.attname FROM "
        "pg_catalog.pg_constraint con JOIN pg_catalog.pg_class rc ON rc.oid = con.confrelid JOIN "
        "pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace CROSS JOIN LATERAL unnest(con.conkey, con.confkey) "
        "WITH ORDINALITY AS k(l, r, ord) JOIN pg_catalog.pg_attribute la ON la.attrelid = con.conrelid AND "
        "la.attnum = k.l JOIN pg_catalog.pg_attribute ra ON ra.attrelid = con.confrelid AND ra.attnum = k.r "
        "WHERE con.contype = 'f' AND con.conparentid = 0 ORDER BY con.conrelid, con.conname, k.ord;"
        // 4: schema names
        "SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname !~ '^pg_' AND nspname <> 'information_schema' "
        "ORDER BY nspname;"
        // 5: enum types
        "SELECT n.nspname, t.typname, e.enumlabel FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON "
        "n.oid = t.typnamespace JOIN pg_catalog.pg_enum e ON e.enumtypid = t.oid ORDER BY n.nspname, t.typname, "
        "e.enumsortorder;"
        "COMMIT";
    // Each read of a large catalogue may take its time.
    auto sets = connection_->script(sql);
    // An error part way leaves the transaction open and failed, so it has to be rolled back before
    // the connection can serve another request.
    if (!sets) {
        if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
        return sets.error();
    }
    // BEGIN, the six reads, COMMIT.
    if (sets->size() != 8) return helper_error("The server's answer to the schema read was not understood.");
    // BEGIN takes position 0, so each result sits one place after the number in its SQL comment:
    // tables, numbered 0 there, are s[1], and enum types, numbered 5, are s[6].
    const auto& s = *sets;
    db::SchemaSnapshot schema;
    // Maps a table's oid to its index in schema.tables. An index stays valid while the vector
    // grows; a pointer would not.
    std::map<std::string, std::size_t> by_oid;
    for (const db::ResultRow& row : s[1].rows) {
        db::TableInfo table;
        table.schema = cell(row, 1);
        table.name = cell(row, 2);
        // Foreign tables pass the filter too and are given as ordinary ones.
        const std::string& kind = cell(row, 3);
        table.kind = kind == "v"   ? db::table_kind_view
                     : kind == "m" ? db::table_kind_materialized_view
                     : kind == "p" ? db::table_kind_partitioned
                                   : db::table_kind_ordinary;
        // -1 means that no estimate is known. Views give NULL, a partitioned table without
        // partitions sums to NULL, and the server itself may report a negative count for a table
        // it has not analysed.
        table.row_estimate = to_i64(row[4], -1);
        if (table.row_estimate < 0) table.row_estimate = -1;
        by_oid[cell(row, 0)] = schema.tables.size();
        schema.tables.push_back(std::move(table));
    }
    for (const db::ResultRow& row : s[2].rows) {
        const auto found = by_oid.find(cell(row, 0));
        // Rows for tables outside the list are skipped. The key reads do not use the table filter,
        // so keys of system tables and of partitions turn up there.
        if (found == by_oid.end()) continue;
        db::ColumnInfo column;
        column.name = cell(row, 1);
        column.type = cell(row, 2);
        // Copied with its NULL rather than through cell, so "no default" stays apart from a
        // default of empty text. The SQL gives NULL for generated columns as well.
        column.default_value = row[3];
        column.nullable = cell(row, 4) == "true";
        // Stays NULL for built-in types and for arrays; otherwise it holds the type's name, with
        // its schema in front unless that is public.
        column.user_type = row[5];
        schema.tables[found->second].columns.push_back(std::move(column));
    }
    // One row per key column, with its place in the key counted from 1. For a key (b, a), column b
    // gets 1 and a gets 2, whatever their order in the table. The columns must already be filled
    // in, since they are found by name.
    for (const db::ResultRow& row : s[3].rows) {
        const auto found = by_oid.find(cell(row, 0));
        if (found == by_oid.end()) continue;
        db::TableInfo& table = schema.tables[found->second];
        table.primary_key_name = cell(row, 1);
        for (db::ColumnInfo& column : table.columns)
            if (column.name == cell(row, 2)) column.key_position = static_cast<std::uint32_t>(to_i64(row[3], 0));
    }
    for (const db::ResultRow& row : s[4].rows) {
        const auto found = by_oid.find(cell(row, 0));
        if (found == by_oid.end()) continue;
        db::TableInfo& table = schema.tables[found->second];
        // Relies on the ORDER BY, which keeps the rows of one constraint together. A key (a, b)
        // that refers to (x, y) arrives as two rows: the first opens the entry, and the second
        // adds b and y to it.
        if (table.foreign_keys.empty() || table.foreign_keys.back().name != cell(row, 1)) {
            db::ForeignKeyInfo key;
            key.name = cell(row, 1);
            key.ref_schema = cell(row, 2);
            key.ref_table = cell(row, 3);
            table.foreign_keys.push_back(std::move(key));
        }
        table.foreign_keys.back().columns.push_back(cell(row, 4));
        table.foreign_keys.back().ref_columns.push_back(cell(row, 5));
    }
    for (const db::ResultRow& row : s[5].rows) schema.schemas.push_back(cell(row, 0));
    // Grouped the same way, by neighbouring rows with equal schema and type name, and the labels
    // keep the order the enum defines. An enum without labels yields no row and so does not
    // appear.
    for (const db::ResultRow& row : s[6].rows) {
        if (schema.enum_types.empty() || schema.enum_types.back().schema != cell(row, 0) ||
            schema.enum_types.back().name != cell(row, 1))
            schema.enum_types.push_back({cell(row, 0), cell(row, 1), {}});
        schema.enum_types.back().labels.push_back(cell(row, 2));
    }
    return db::SchemaBody{std::move(schema)};
}

// Both statements are built in full before anything is sent, so a bad name, filter or direction is
// refused without a transaction being opened.
db::AnswerBody Session::fetch_rows(const db::FetchRowsRequest& request) {
    auto table = quote_table(request.table.schema, request.table.name);
    if (!table) return helper_error(table.error());
    Statement select;
    select.text("SELECT ");
    if (request.columns.empty()) select.text("*");
    for (std::size_t i = 0; i < request.columns.size(); ++i) {
        auto column = quote_name(request.columns[i]);
        if (!column) return helper_error(column.error());
        select.text((i ? ", " : "") + *column);
    }
    select.text(" FROM " + *table);
    if (auto filtered = add_filters(select, request.filters); !filtered) return helper_error(filtered.error());
    // The total has its own Statement with the same filters, because parameter numbers restart at
    // $1 there and the page's limit and offset must not bind it.
    Statement count;
    count.text("SELECT count(*)::text FROM " + *table);
    if (auto filtered = add_filters(count, request.filters); !filtered) return helper_error(filtered.error());
    for (std::size_t i = 0; i < request.order.size(); ++i) {
        const db::OrderItem& item = request.order[i];
        auto column = quote_name(item.column);
        if (!column) return helper_error(column.error());
        if (item.direction > db::order_descending)
            return helper_error("The order of " + item.column + " has a direction this helper does not know.");
        select.text((i ? ", " : " ORDER BY ") + *column + (item.direction == db::order_descending ? " DESC" : " ASC"));
    }
    // Comes after the filters, so the numbers go on from theirs: with two filter values, LIMIT is
    // $3 and OFFSET is $4.
    select.text(" LIMIT ");
    select.value(std::to_string(request.limit));
    select.text(" OFFSET ");
    select.value(std::to_string(request.offset));

    // Both reads see one snapshot, and neither can write.
    if (auto begun = connection_->simple("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" + local_text_forms());
        !begun)
        return begun.error();
    // Execute asks for the page alone, so a server that pays LIMIT no heed
    // still sends no more than that.
    auto rows = connection_->extended(select.sql, select.parameters, request.limit);
    // A failure is kept rather than returned at once, so that the ROLLBACK below runs on each
    // path.
    std::optional<std::uint64_t> total;
    std::optional<db::ErrorBody> failure;
    if (!rows) failure = rows.error();
    // Not tried after a failed page, since the server refuses further statements in a failed
    // transaction. A count that fails turns the whole answer into an error, even though the page
    // was read.
    if (!failure && request.count) {
        auto counted = connection_->extended(count.sql, count.parameters);
        if (!counted) failure = counted.error();
        else if (!counted->rows.empty() && counted->rows[0].size() == 1)
            total = static_cast<std::uint64_t>(to_i64(counted->rows[0][0], 0));
    }
    if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
    if (failure) return *failure;
    db::RowsBody body = rows_body(std::move(*rows));
    body.total = total;
    return body;
}

// A single read needs no shared snapshot, so the default isolation level will do. The fixed text
// forms still apply, because the filter values are given in them.
db::AnswerBody Session::count_rows(const db::FilteredTableRequest& request) {
    auto table = quote_table(request.table.schema, request.table.name);
    if (!table) return helper_error(table.error());
    Statement count;
    count.text("SELECT count(*)::text FROM " + *table);
    if (auto filtered = add_filters(count, request.filters); !filtered) return helper_error(filtered.error());
    if (auto begun = connection_->simple("BEGIN READ ONLY" + local_text_forms()); !begun) return begun.error();
    auto counted = connection_->extended(count.sql, count.parameters);
    if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
    if (!counted) return counted.error();
    db::RowsBody body;
    // A reply of another shape leaves total unset instead of reporting a zero.
    if (!counted->rows.empty() && counted->rows[0].size() == 1)
        body.total = static_cast<std::uint64_t>(to_i64(counted->rows[0][0], 0));
    return body;
}

// Takes and drops the waiting notices first, so that those collected after the run belong to this
// run alone.
db::AnswerBody Session::run_sql(const db::RunSqlRequest& request, const std::function<bool()>& cancelled) {
    (void)connection_->take_notices();
    // Must run before held is worked out below, because it may change read_role_ and superuser_.
    db::AnswerBody body = run_user_sql(request, cancelled);
    std::vector<std::string> notices = connection_->take_notices();
    // The page says what held a run with writes off. A run refused before
    // it was sent tells what the last one found.
    const std::uint8_t held = request.write                 ? db::read_only_none
                              : !read_role_.value_or(false) ? db::read_only_by_statement
                              : superuser_                  ? db::read_only_by_server_superuser
                                                            : db::read_only_by_server;
    if (auto* rows = std::get_if<db::RowsBody>(&body)) {
        rows->notices = std::move(notices);
        rows->read_only = held;
    } else if (auto* done = std::get_if<db::DoneBody>(&body)) {
        done->notices = std::move(notices);
        done->read_only = held;
    } else if (auto* error = std::get_if<db::ErrorBody>(&body)) {
        // The note on what the reading role lacks goes above the server's own detail, on a line of
        // its own. It is asked for just when the server held the run through that role, as
        // otherwise the role cannot be the cause.
        error->read_only = held;
        if (held == db::read_only_by_server || held == db::read_only_by_server_superuser)
            if (auto lacks = read_role_lacks(error->sqlstate, error->message))
                error->detail = *lacks + (error->detail ? "\n" + *error->detail : std::string());
    }
    return body;
}

// Takes one of three ways. With writes off, one statement runs read-only and is rolled back; with
// writes on, a lone statement that cannot be in a transaction goes out bare, and anything else
// runs between BEGIN and COMMIT. Each way asks cancelled() just before the user's SQL is sent,
// since a cancel that came earlier found no statement on the server to stop.
db::AnswerBody Session::run_user_sql(const db::RunSqlRequest& request, const std::function<bool()>& cancelled) {
    // A limit of 0 switches the server's statement timeout off.
    const std::string limit = "SET LOCAL statement_timeout = " + std::to_string(request.time_limit_ms);
    // The server stops the statement at its time limit: reads wait that
    // long and the grace beyond, for this request only.
    struct AnswerWait {
        Connection& connection;
        // Done in a destructor because the method returns from many places, and a wait left behind
        // would apply to the next request.
        ~AnswerWait() { connection.set_answer_wait(std::chrono::milliseconds(0)); }
    } wait{*connection_};
    if (request.time_limit_ms > 0)
        connection_->set_answer_wait(std::chrono::milliseconds(request.time_limit_ms) + Connection::answer_grace);
    // Kept for the whole method: the answer lambda refers to it, as do the checks on the write
    // paths.
    const std::vector<SqlToken> tokens = tokenize_sql(request.sql);
    // COPY output is split first, since that can replace the fields the columns are made from. A
    // statement without columns, such as a plain UPDATE, answers with its command and count.
    const auto answer = [&](ResultSet set) -> db::AnswerBody {
        if (set.copy_out) split_copy_lines(set, copies_as_text(tokens));
        if (set.has_columns) return rows_body(std::move(set));
        return db::DoneBody{set.command, pg::tag_count(set.command), std::nullopt, 0, {}};
    };
    const auto cancelled_error = [] {
        db::ErrorBody error = helper_error("The query was cancelled.");
        // The code PostgreSQL itself gives a cancelled query, so a run stopped before it was sent
        // looks the same as one stopped on the server.
        error.sqlstate = "57014";
        error.cancelled = true;
        return error;
    };
    if (!request.write) {
        // Read-only rests on more than the transaction's mode: a simple
        // query could end the transaction and go on writing, so exactly one
        // statement goes out, through the extended protocol, and whatever
        // it did is rolled back.
        const std::size_t statements = count_statements(request.sql);
        // A run refused before it goes out still says what would have held it.
        const auto unsent = [&](db::AnswerBody body) {
            // read_role_ has three states: unset while nobody has asked, then true or false. The
            // server is asked only while it is unset, and a failed question leaves it so, which
            // run_sql reports as held by the statement check.
            if (!read_role_) {
                auto asked = connection_->simple("SELECT (" + may_take_read_role() + ")::text, " + login_is_superuser());
                if (asked && !asked->empty() && asked->back().rows.size() == 1 && asked->back().rows[0].size() == 2) {
                    read_role_ = asked->back().rows[0][0] == "true";
                    superuser_ = asked->back().rows[0][1] == "true";
                }
            }
            return body;
        };
        if (statements > 1) return unsent(helper_error(std::string(one_statement_please)));
        // Text with no statement in it, such as a lone comment, is a success with nothing done and
        // is not sent.
        if (statements == 0) return unsent(db::DoneBody{});
        if (auto refused = read_only_refusal(request.sql)) return unsent(helper_error(std::move(*refused)));
        // The scan above reads strings as standard SQL does; the server must
        // read them the same way, whatever an earlier run set.
        // Where the login may take a role that may only read, the run takes
        // it, and the server itself refuses what reads cannot do, in the
        // statement and in the views and functions it reaches. The schemas
        // the login's names resolve in stay the login's: "$user" would
        // name the role's. One row back: the role was taken.
        const std::string begin =
            "BEGIN READ ONLY; " + limit + "; SET LOCAL standard_conforming_strings = on; "
            "SELECT pg_catalog.set_config('search_path', coalesce((SELECT pg_catalog.string_agg("
            "pg_catalog.quote_ident(s.name), ', ' ORDER BY s.n) FROM pg_catalog.unnest("
            "pg_catalog.current_schemas(false)) WITH ORDINALITY AS s(name, n)), ''), true), "
            "pg_catalog.set_config('role', '" + std::string(db::read_only_role) + "', true), " +
            login_is_superuser() + " WHERE " + may_take_read_role();
        // The WHERE in the last SELECT decides it all: when the login may not take the role there
        // is no row, neither set_config runs, and the run goes on as the login in the read-only
        // transaction. Both settings are local, so the ROLLBACK undoes them.
        auto begun = connection_->simple(begin);
        if (!begun) {
            if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
            // Whether the role can be taken is unknown again after a failed start, so an earlier
            // finding must not be reported for this run.
            read_role_.reset();
            return begun.error();
        }
        read_role_ = !begun->empty() && begun->back().rows.size() == 1;
        // The cells are the search path, the role and the superuser flag, in that order, so the
        // flag is the third. Without the role it is false, as there is then no row to read.
        superuser_ = *read_role_ && begun->back().rows[0].size() == 3 && begun->back().rows[0][2] == "true";
        if (cancelled()) {
            (void)connection_->simple("ROLLBACK");
            return cancelled_error();
        }
        // No transaction control can slip in beside the statement: the extended protocol takes one
        // statement per message.
        auto result = connection_->extended(request.sql, {}, request.row_limit);
        // Session-level locks outlive a rollback; a function the scan cannot
        // see into may still have taken one.
        if (!connection_->lost()) (void)connection_->simple("ROLLBACK; SELECT pg_catalog.pg_advisory_unlock_all()");
        if (!result) {
            // The server's own refusal of several statements, should the count above miss one.
            if (result.error().sqlstate == "42601" &&
                result.error().message.find("multiple commands") != std::string::npos)
                return helper_error(std::string(one_statement_please));
            return result.error();
        }
        return answer(std::move(*result));
    }
    // Only a lone statement may go this way. Several in one text would lose the all-or-nothing
    // effect of the BEGIN and COMMIT below.
    if (count_statements(request.sql) == 1 && runs_outside_transaction(tokens)) {
        // On its own in a simple query the statement is its own transaction,
        // committed when it ends.
        if (auto set = connection_->simple("SET statement_timeout = " + std::to_string(request.time_limit_ms)); !set)
            return set.error();
        if (cancelled()) {
            (void)connection_->simple("RESET statement_timeout");
            return cancelled_error();
        }
        // The server commits the statement as it ends, so there is no later point at which this
        // could still come before the commit.
        committing();
        auto sets = connection_->script(request.sql, request.row_limit);
        // The timeout was set for the session, as SET LOCAL has no effect outside a transaction,
        // so it has to be taken back after success and failure alike.
        if (!connection_->lost()) (void)connection_->simple("RESET statement_timeout");
        if (!sets) return sets.error();
        if (sets->empty()) return db::DoneBody{};
        return answer(std::move(sets->back()));
    }
    // Here the limit is local to the transaction and needs no reset afterwards.
    if (auto begun = connection_->simple("BEGIN; " + limit); !begun) return begun.error();
    if (cancelled()) {
        (void)connection_->simple("ROLLBACK");
        return cancelled_error();
    }
    // A COMMIT inside the text makes its writes permanent while the script still runs, so waiting
    // for the call below would be too late.
    if (commits_itself(tokens)) committing();
    auto sets = connection_->script(request.sql, request.row_limit);
    if (!sets) {
        // Undoes what the earlier statements of the text did, so one failing statement leaves none
        // of them in place, save what the text committed itself.
        if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
        return sets.error();
    }
    committing();
    // COMMIT can fail after each statement succeeded, for instance on a deferred constraint, so
    // its error is the answer and the results are dropped.
    if (auto committed = connection_->simple("COMMIT"); !committed) return committed.error();
    if (sets->empty()) return db::DoneBody{};
    // The last statement's answer is the one shown.
    return answer(std::move(sets->back()));
}

// Builds one INSERT, UPDATE or DELETE, has its values read in the fixed text forms, then runs it
// in a transaction that commits only if the number of rows is right.
db::AnswerBody Session::write_row(const db::WriteRowRequest& request) {
    auto table = quote_table(request.table.schema, request.table.name);
    if (!table) return helper_error(table.error());
    Statement statement;
    // Appends to the shared statement, so it must be called after the SET values. Updating a for
    // the row with id 7 gives "SET a = $1 WHERE id = $2". A NULL key becomes IS NULL and takes no
    // number, since "= NULL" would match nothing.
    const auto where = [&]() -> std::expected<void, std::string> {
        // With no keys there would be no WHERE at all, and the statement would reach every row of
        // the table.
        if (request.keys.empty()) return std::unexpected(std::string("A row without its key values cannot be targeted."));
        for (std::size_t i = 0; i < request.keys.size(); ++i) {
            auto column = quote_name(request.keys[i].column);
            if (!column) return std::unexpected(column.error());
            statement.text((i ? " AND " : " WHERE ") + *column);
            if (!request.keys[i].value) {
                statement.text(" IS NULL");
            } else {
                statement.text(" = ");
                statement.value(request.keys[i].value);
            }
        }
        return {};
    };
    // Values go as untyped parameters: the server takes each one's type from
    // its column, so no type text from the request ever reaches the SQL.
    switch (request.kind) {
        case db::row_insert: {
            statement.text("INSERT INTO " + *table);
            // An INSERT with empty column and value lists is not valid SQL, so a row made of
            // defaults alone needs this form.
            if (request.values.empty()) {
                statement.text(" DEFAULT VALUES");
                break;
            }
            // Names and values are written in two passes over the same list, so the nth name and
            // the nth placeholder belong together.
            std::string names;
            for (std::size_t i = 0; i < request.values.size(); ++i) {
                auto column = quote_name(request.values[i].column);
                if (!column) return helper_error(column.error());
                names += (i ? ", " : "") + *column;
            }
            statement.text(" (" + names + ") VALUES (");
            for (std::size_t i = 0; i < request.values.size(); ++i) {
                if (i) statement.text(", ");
                statement.value(request.values[i].value);
            }
            statement.text(")");
            break;
        }
        case db::row_update: {
            if (request.values.empty()) return helper_error("An update needs at least one value.");
            statement.text("UPDATE " + *table + " SET ");
            for (std::size_t i = 0; i < request.values.size(); ++i) {
                auto column = quote_name(request.values[i].column);
                if (!column) return helper_error(column.error());
                statement.text((i ? ", " : "") + *column + " = ");
                statement.value(request.values[i].value);
            }
            if (auto w = where(); !w) return helper_error(w.error());
            break;
        }
        case db::row_delete: {
            statement.text("DELETE FROM " + *table);
            if (auto w = where(); !w) return helper_error(w.error());
            break;
        }
        default: return helper_error("A row write of kind " + std::to_string(request.kind) + " is not known.");
    }
    // With first_row set, the answer is the readable statement and nothing is sent. The checks
    // above have still run, so a request that cannot be built gives its error here too.
    if (request.first_row) return db::DoneBody{"", 0, statement.shown, 0, {}};

    // The values and keys come in the Data tab's fixed text forms, while
    // defaults and triggers must compute what any session of the login
    // computes. So the values are read in the fixed forms first, each as
    // the type the statement takes it as, into text every setting reads
    // alike (dates year first, times with their offset), and the write
    // runs under the session's own settings.
    std::vector<std::uint32_t> types;
    // Skipped when there is nothing to read, as for DEFAULT VALUES or a delete whose keys are all
    // NULL; types then stays empty.
    if (!statement.parameters.empty()) {
        auto read = read_in_fixed_forms(statement.sql, statement.parameters);
        if (!read) return read.error();
        statement.parameters = std::move(read->first);
        types = std::move(read->second);
    }
    if (auto begun = connection_->simple("BEGIN"); !begun) return begun.error();
    // Passing the types found earlier makes the server read each text as the same type it was
    // written out from.
    auto result = connection_->extended(statement.sql, statement.parameters, 0, types);
    if (!result) {
        if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
        return result.error();
    }
    const std::uint64_t affected = pg::tag_count(result->command);
    // Tested before COMMIT, while the write can still be undone. Inserts are exempt, as they have
    // no key that could miss its row.
    if (request.kind != db::row_insert && affected == 0) {
        (void)connection_->simple("ROLLBACK");
        return helper_error(std::string(row_changed_or_gone));
    }
    // A key reaches one row; a key that reaches more (no real key under it)
    // must not change them all.
    if (request.kind != db::row_insert && affected > 1) {
        (void)connection_->simple("ROLLBACK");
        return helper_error("The key values match " + std::to_string(affected) + " rows; nothing was changed.");
    }
    committing();
    if (auto committed = connection_->simple("COMMIT"); !committed) return committed.error();
    return db::DoneBody{result->command, affected, std::nullopt, 0, {}};
}

// Gives back each value as the server writes it in the fixed forms, together with its type. The
// types come from asking about the real statement, which is not run; the values are then read by a
// plain SELECT. A value that does not fit its column, such as "abc" for an integer, fails here
// before the write's transaction begins.
std::expected<std::pair<std::vector<std::optional<std::string>>, std::vector<std::uint32_t>>, db::ErrorBody>
Session::read_in_fixed_forms(std::string_view sql, const std::vector<std::optional<std::string>>& values) {
    // The values' input runs in the fixed forms and can write nothing.
    if (auto begun = connection_->simple("BEGIN READ ONLY" + local_text_forms()); !begun)
        return std::unexpected(begun.error());
    // Ends the read-only transaction before handing back the error, so each check below can simply
    // return through it.
    const auto failed = [&](db::ErrorBody error) {
        if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
        return std::unexpected(std::move(error));
    };
    auto types = connection_->parameter_types(sql);
    if (!types) return failed(types.error());
    // Types and values are paired by position from here on, so the two lists must be equally long.
    if (types->size() != values.size())
        return failed(helper_error("The server took the row's values as another number of values."));
    // Two values give "SELECT $1::pg_catalog.text, $2::pg_catalog.text": each parameter is read as
    // its column's type, then written out as text. A NULL stays NULL.
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < values.size(); ++i)
        select += (i ? ", $" : "$") + std::to_string(i + 1) + "::pg_catalog.text";
    auto read = connection_->extended(select, values, 0, *types);
    if (!read) return failed(read.error());
    if (read->rows.size() != 1 || read->rows[0].size() != values.size())
        return failed(helper_error("The server's reading of the row's values was not understood."));
    // This ROLLBACK has to succeed, unlike those after a failure: the caller's write comes next
    // and could not run in a transaction that is still read-only.
    if (auto ended = connection_->simple("ROLLBACK"); !ended) return std::unexpected(ended.error());
    return std::pair(std::move(read->rows[0]), std::move(*types));
}

// Runs the text as one transaction, so a failing statement undoes those before it, unless the
// script commits on its own. No row limit or time limit is passed on.
db::AnswerBody Session::run_script(const db::RunScriptRequest& request) {
    if (auto begun = connection_->simple("BEGIN"); !begun) return begun.error();
    if (commits_itself(tokenize_sql(request.script))) committing();
    auto sets = connection_->script(request.script);
    if (!sets) {
        if (!connection_->lost()) (void)connection_->simple("ROLLBACK");
        return sets.error();
    }
    // Also called when the script held a COMMIT, because statements after that one may still be
    // waiting for this commit.
    committing();
    if (auto committed = connection_->simple("COMMIT"); !committed) return committed.error();
    db::DoneBody done;
    // Adds up the writes alone: a script with "CREATE TABLE", "UPDATE 3" and "DELETE 2" reports 5
    // affected rows, with the last statement's tag as its command.
    for (const ResultSet& set : *sets)
        if (is_write_tag(set.command)) done.affected += pg::tag_count(set.command);
    if (!sets->empty()) done.command = sets->back().command;
    return done;
}

}  // namespace dbhelper
