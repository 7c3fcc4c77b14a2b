#include "space/db/helper/readonly.h"

#include <array>
#include <vector>

#include "space/db/helper/sqltokens.h"
#include "space/db/wire.h"

namespace dbhelper {

namespace {

// Functions whose effects outlive the transaction, or that run SQL text
// they are given: the scan cannot see into that text, and on a superuser
// login the text can take the login's rights back (set_config('role', …))
// before it does anything else.
constexpr std::array kRefusedFunctions = {
    std::string_view("pg_terminate_backend"),
    std::string_view("pg_cancel_backend"),
    std::string_view("pg_reload_conf"),
    std::string_view("pg_rotate_logfile"),
    std::string_view("pg_rotate_logfile_old"),
    std::string_view("pg_log_backend_memory_contexts"),
    std::string_view("pg_switch_wal"),
    std::string_view("pg_create_restore_point"),
    std::string_view("pg_promote"),
    std::string_view("pg_backup_start"),
    std::string_view("pg_backup_stop"),
    std::string_view("pg_start_backup"),
    std::string_view("pg_stop_backup"),
    std::string_view("pg_wal_replay_pause"),
    std::string_view("pg_wal_replay_resume"),
    std::string_view("pg_create_physical_replication_slot"),
    std::string_view("pg_create_logical_replication_slot"),
    std::string_view("pg_copy_physical_replication_slot"),
    std::string_view("pg_copy_logical_replication_slot"),
    std::string_view("pg_drop_replication_slot"),
    std::string_view("pg_replication_slot_advance"),
    std::string_view("pg_logical_slot_get_changes"),
    std::string_view("pg_logical_slot_get_binary_changes"),
    std::string_view("pg_logical_emit_message"),
    std::string_view("lo_import"),
    std::string_view("lo_export"),
    std::string_view("pg_stat_file"),
    std::string_view("pg_logdir_ls"),
    std::string_view("pg_advisory_lock"),
    std::string_view("pg_advisory_lock_shared"),
    std::string_view("pg_try_advisory_lock"),
    std::string_view("pg_try_advisory_lock_shared"),
    // Run the query text they are given.
    std::string_view("query_to_xml"),
    std::string_view("query_to_xmlschema"),
    std::string_view("query_to_xml_and_xmlschema"),
    std::string_view("cursor_to_xml"),
    std::string_view("cursor_to_xmlschema"),
    std::string_view("ts_stat"),
    std::string_view("connectby"),    // tablefunc: builds its query from the names it is given
    std::string_view("xpath_table"),  // xml2: the same
    // Sets the role, or the transaction's read-only mode, from inside a
    // statement.
    std::string_view("set_config"),
};

// Families of the same kind: server files (pg_read_file, pg_ls_dir,
// pg_file_write, …), statistics resets, connections to other servers or
// to background sessions, which commit on their own, and functions whose
// arguments are queries (tablefunc's crosstab, pgRouting's pgr_*).
constexpr std::array kRefusedPrefixes = {
    std::string_view("pg_read_"),
    std::string_view("pg_ls_"),
    std::string_view("pg_file_"),
    std::string_view("pg_stat_reset"),
    std::string_view("dblink"),
    std::string_view("pg_background_"),
    std::string_view("run_command_on_"),
    std::string_view("crosstab"),
    std::string_view("pgr_"),
};

// ts_rewrite(query, target, substitute) only rewrites; ts_rewrite(query,
// select) runs its second argument.
constexpr std::string_view kRewrite = "ts_rewrite";
constexpr std::size_t kRewriteArguments = 3;

bool refused_function(std::string_view name) {
    for (std::string_view f : kRefusedFunctions)
        if (name == f) return true;
    for (std::string_view p : kRefusedPrefixes)
        if (name.starts_with(p)) return true;
    return false;
}

std::string refusal(std::string_view what) {
    return "Read-only runs cannot " + std::string(what) + ": turn on Allow writes on Local";
}

bool is_word(const SqlToken& token, std::string_view word) {
    return token.kind == SqlTokenKind::word && token.text == word;
}
bool is_symbol(const SqlToken& token, std::string_view symbol) {
    return token.kind == SqlTokenKind::symbol && token.text == symbol;
}

// COPY … TO/FROM PROGRAM and COPY to or from a file on the server; COPY
// with STDOUT or STDIN stays with the client.
std::optional<std::string> copy_refusal(const std::vector<SqlToken>& tokens) {
    int depth = 0;
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (is_symbol(tokens[i], "(")) ++depth;
        else if (is_symbol(tokens[i], ")")) --depth;
        if (depth != 0 || !(is_word(tokens[i], "to") || is_word(tokens[i], "from"))) continue;
        const SqlToken& target = tokens[i + 1];
        if (is_word(target, "program")) return refusal("run programs on the server");
        if (target.kind == SqlTokenKind::string) return refusal("read or write files on the server");
        return std::nullopt;
    }
    return std::nullopt;
}

bool word_at(const std::vector<SqlToken>& tokens, std::size_t i, std::string_view word) {
    return i < tokens.size() && is_word(tokens[i], word);
}

// Statements that would end the run's own transaction, open another inside
// it, or change the mode or the role it runs under.
bool controls_transaction(const std::vector<SqlToken>& tokens) {
    for (std::string_view first : {"commit", "end", "rollback", "abort", "begin", "savepoint", "release"})
        if (word_at(tokens, 0, first)) return true;
    if ((word_at(tokens, 0, "start") || word_at(tokens, 0, "prepare")) && word_at(tokens, 1, "transaction")) return true;
    if (word_at(tokens, 0, "set") || word_at(tokens, 0, "reset")) {
        std::size_t at = 1;
        if (word_at(tokens, at, "session") || word_at(tokens, at, "local")) {
            if (word_at(tokens, at, "session") &&
                (word_at(tokens, at + 1, "characteristics") || word_at(tokens, at + 1, "authorization")))
                return true;
            ++at;
        }
        for (std::string_view setting :
             {"transaction", "transaction_read_only", "default_transaction_read_only", "role", "session_authorization"})
            if (word_at(tokens, at, setting)) return true;
    }
    return false;
}

// The index of the ")" that closes the "(" at `open`, or the end.
std::size_t closing(const std::vector<SqlToken>& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (is_symbol(tokens[i], "(")) ++depth;
        else if (is_symbol(tokens[i], ")") && --depth == 0) return i;
    }
    return tokens.size();
}

// The number of arguments between the "(" at `open` and its ")"; an
// unclosed list counts as none.
std::size_t arguments(const std::vector<SqlToken>& tokens, std::size_t open) {
    const std::size_t close = closing(tokens, open);
    if (close >= tokens.size()) return 0;
    if (close == open + 1) return 0;
    std::size_t commas = 0;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (is_symbol(tokens[i], "(") || is_symbol(tokens[i], "[")) ++depth;
        else if (is_symbol(tokens[i], ")") || is_symbol(tokens[i], "]")) --depth;
        else if (depth == 0 && is_symbol(tokens[i], ",")) ++commas;
    }
    return commas + 1;
}

// Whether the ")" at `at` ends something a name after it is the alias of
// (a subquery, a function's result, a column list). The ")" of
// OPERATOR(schema.op) is not: a name after it is the operator's right
// operand, a call when "(" follows.
bool closes_alias_target(const std::vector<SqlToken>& tokens, std::size_t at) {
    if (!is_symbol(tokens[at], ")")) return false;
    int depth = 0;
    for (std::size_t i = at + 1; i-- > 0;) {
        if (is_symbol(tokens[i], ")")) ++depth;
        else if (is_symbol(tokens[i], "(") && --depth == 0) return !(i > 0 && is_word(tokens[i - 1], "operator"));
    }
    return true;
}

// The names a WITH list defines, "name [(columns)] AS [NOT] [MATERIALIZED] (":
// a name before "(" there is the query's own, not a call.
std::vector<bool> with_names(const std::vector<SqlToken>& tokens) {
    std::vector<bool> named(tokens.size(), false);
    for (std::size_t w = 0; w < tokens.size(); ++w) {
        if (!is_word(tokens[w], "with")) continue;
        std::size_t i = w + 1;
        if (word_at(tokens, i, "recursive")) ++i;
        while (i < tokens.size() && is_name(tokens[i])) {
            const std::size_t name = i++;
            if (i < tokens.size() && is_symbol(tokens[i], "(")) i = closing(tokens, i) + 1;
            if (!word_at(tokens, i, "as")) break;
            ++i;
            if (word_at(tokens, i, "not")) ++i;
            if (word_at(tokens, i, "materialized")) ++i;
            if (i >= tokens.size() || !is_symbol(tokens[i], "(")) break;
            named[name] = true;
            i = closing(tokens, i) + 1;
            if (i >= tokens.size() || !is_symbol(tokens[i], ",")) break;
            ++i;
        }
    }
    return named;
}

}  // namespace

std::optional<std::string> read_only_refusal(std::string_view sql) {
    const std::vector<SqlToken> tokens = tokenize_sql(sql);
    if (tokens.empty()) return std::nullopt;
    // A DO block's body is a string to the scan; what it calls is not seen.
    if (is_word(tokens[0], "do")) return refusal("run DO blocks");
    if (controls_transaction(tokens)) return refusal("end or change their own transaction");
    if (is_word(tokens[0], "copy"))
        if (auto refused = copy_refusal(tokens)) return refused;
    // A call is a name before "("; a schema in front of it does not change
    // which function it is. A name after AS or right after ")" is an alias
    // with its column names, and a WITH name is the query's own.
    const std::vector<bool> defined = with_names(tokens);
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!is_name(tokens[i]) || !is_symbol(tokens[i + 1], "(") || defined[i]) continue;
        const bool rewrite_of_a_query =
            tokens[i].text == kRewrite && arguments(tokens, i + 1) != kRewriteArguments;
        if (!rewrite_of_a_query && !refused_function(tokens[i].text)) continue;
        if (i > 0 && (is_word(tokens[i - 1], "as") || closes_alias_target(tokens, i - 1))) continue;
        return refusal("call " + tokens[i].text);
    }
    return std::nullopt;
}

std::optional<std::string> read_role_lacks(std::string_view sqlstate, std::string_view message) {
    const auto says = [&](std::string_view words) { return message.find(words) != std::string_view::npos; };
    std::string lacks;
    // The user mapping of a foreign table is looked up for the current
    // role, the read role, which has none.
    if (sqlstate == "42704" && says("user mapping not found")) lacks = "the user mappings of foreign tables";
    else if (sqlstate != "42501") return std::nullopt;
    else if (says("for function") || says("for procedure") || says("for aggregate"))
        lacks = "the right to run functions granted to your login alone";
    else if (says("large object")) lacks = "the right to read large objects";
    else if (says("pg_read_all_settings") || says("to examine"))
        lacks = "the right to see settings that only a superuser may see";
    else if (says("pg_execute_server_program") || says("pg_read_server_files") || says("pg_write_server_files"))
        lacks = "the right to run programs or use files on the server";
    else lacks = "what was granted to your login alone";
    return "Read-only runs read as " + std::string(db::read_only_role) +
           ", the server's read role: it may read every table, view and sequence, but lacks " + lacks +
           ". On Local, turn on Allow writes to run it as your login.";
}

}  // namespace dbhelper
