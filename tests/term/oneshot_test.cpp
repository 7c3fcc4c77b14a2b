/*
 * Runs the hook and note commands in-process against a real relay on local ports. A fake process
 * supplies environment and stdin and collects what is printed, while the relay's callbacks record
 * the requests that got through. Tests therefore check both ends: exit code and text on the
 * caller's side, recorded hooks and notes on the other. Hooks are recorded asynchronously, so a
 * test waits for them before it looks, and the recorded lists share one mutex with the callbacks.
 */
#include "term/oneshot.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "core/json.h"
#include "term/relay.h"

namespace {

// A pane's environment and standard streams, recorded.
struct FakeProcess {
    std::map<std::string, std::string, std::less<>> vars;
    std::string input;
    bool input_read = false;
    std::string output, error;

    // The callbacks capture this, so the FakeProcess must stay in place and outlive the ModeIo
    // made from it. Variables are looked up at call time, not copied here.
    term::ModeIo io() {
        term::ModeIo io;
        io.env = [this](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
        // Input is not consumed: a later command on the same FakeProcess reads from the start
        // again. Cutting at the limit means the caller sees at most what it asked for, as with a
        // real stream.
        io.read_input = [this](std::size_t limit) -> std::optional<std::string> {
            input_read = true;
            return input.substr(0, limit);
        };
        io.write_output = [this](std::string_view text) { output += text; };
        io.write_error = [this](std::string_view text) { error += text; };
        io.program_path = "C:\\Apps\\tessaloo.exe";
        return io;
    }
};

// A relay that records what reached it.
struct RecordingRelay {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<term::HookMessage> hooks;
    std::vector<term::NoteRequest> notes;
    // Declared last so that it is destroyed first, while the mutex and lists its callbacks use
    // still exist.
    std::unique_ptr<term::Relay> relay;

    RecordingRelay() {
        auto started = term::Relay::start(
            [this](term::HookMessage m) {
                std::lock_guard lock(mutex);
                hooks.push_back(std::move(m));
                arrived.notify_all();
            },
            [this](term::NoteRequest r, term::RelayStop&) {
                std::lock_guard lock(mutex);
                notes.push_back(r);
                if (r.operation == "read") return term::NoteReply{true, "line one\nline two\n"};
                return term::NoteReply{true, ""};
            });
        EXPECT_TRUE(started) << started.error();
        relay = std::move(*started);
    }
    // Returns true at once if n hooks are already there, so a hook that arrives before the call is
    // not missed. The lock is released on return; a test that looks while more hooks may come must
    // take it again.
    bool wait_for_hooks(std::size_t n) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return hooks.size() >= n; });
    }
    void fill(FakeProcess& p) {
        p.vars["TESSALOO_PANE"] = "7";
        p.vars["TESSALOO_PORT"] = std::to_string(relay->hook_port());
        p.vars["TESSALOO_NOTE_PORT"] = std::to_string(relay->note_port());
        p.vars["TESSALOO_TOKEN"] = relay->token();
    }
};

}  // namespace

TEST(Relay, token_is_random_and_compared_whole) {
    EXPECT_NE(term::make_relay_token(), term::make_relay_token());
    EXPECT_EQ(term::make_relay_token().size(), 32u);
    EXPECT_TRUE(term::tokens_equal("abc", "abc"));
    EXPECT_FALSE(term::tokens_equal("abc", "abd"));
    EXPECT_FALSE(term::tokens_equal("abc", "abcd"));
    EXPECT_FALSE(term::parse_hook_message("wrong\n7\n\n{}", "right"));
    // A note request is token, pane, operation and text, split at the first three newlines. A pane
    // that is no number and an unknown operation are refused even with the right token; later
    // newlines belong to the text.
    EXPECT_FALSE(term::parse_note_request("right\nabc\nread\n", "right"));
    EXPECT_FALSE(term::parse_note_request("right\n7\ndelete\n", "right"));
    auto note = term::parse_note_request("right\n7\nwrite\nhello\nworld", "right");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->pane, 7u);
    EXPECT_EQ(note->text, "hello\nworld");
}

TEST(HookMode, forwards_the_hook_byte_for_byte) {
    RecordingRelay relay;
    FakeProcess p;
    relay.fill(p);
    // The two-byte character and the trailing newline would show any re-encoding or trimming on
    // the way.
    p.input = "{\"hook_event_name\":\"Stop\",\"x\":\"\xC3\xA9\"}\n";
    term::relay_hook(p.io());
    ASSERT_TRUE(relay.wait_for_hooks(1));
    EXPECT_EQ(relay.hooks[0].pane, "7");
    EXPECT_EQ(relay.hooks[0].json, p.input);
    EXPECT_EQ(p.output, "");
}

TEST(HookMode, session_start_answer_is_one_line_of_json_with_the_note_hint) {
    RecordingRelay relay;
    FakeProcess p;
    relay.fill(p);
    p.input = "{\"hook_event_name\":\"SessionStart\"}";
    term::relay_hook(p.io());
    ASSERT_EQ(p.output.back(), '\n');
    // The first newline is also the last character, so the answer cannot span two lines.
    EXPECT_EQ(p.output.find('\n'), p.output.size() - 1);
    auto answer = core::json_parse(p.output);
    ASSERT_TRUE(answer);
    const core::Json* specific = answer->get("hookSpecificOutput");
    ASSERT_TRUE(specific);
    EXPECT_EQ(*specific->get("hookEventName")->as_string(), "SessionStart");
    const std::string& hint = *specific->get("additionalContext")->as_string();
    EXPECT_NE(hint.find("`\"C:\\Apps\\tessaloo.exe\" note read` prints it"), std::string::npos) << hint;
    EXPECT_TRUE(relay.wait_for_hooks(1));
}

TEST(HookMode, silent_cases) {
    {  // no token: nothing read, nothing printed
        FakeProcess p;
        p.vars = {{"TESSALOO_PANE", "1"}, {"TESSALOO_PORT", "1"}, {"TESSALOO_NOTE_PORT", "1"}};
        p.input = "{\"e\":\"SessionStart\"}";
        term::relay_hook(p.io());
        // Without a token the command must give up before it touches stdin, not merely stay quiet.
        EXPECT_FALSE(p.input_read);
        EXPECT_EQ(p.output, "");
    }
    RecordingRelay relay;
    {  // no note port: still relayed, no answer
        FakeProcess p;
        relay.fill(p);
        p.vars.erase("TESSALOO_NOTE_PORT");
        p.input = "{\"e\":\"SessionStart\"}";
        term::relay_hook(p.io());
        EXPECT_EQ(p.output, "");
        EXPECT_TRUE(relay.wait_for_hooks(1));
    }
    {  // the event name without quotes is no session start
        FakeProcess p;
        relay.fill(p);
        // This hook is still relayed; only the answer is left out. It is the second of the two
        // hooks counted at the end.
        p.input = "SessionStart";
        term::relay_hook(p.io());
        EXPECT_EQ(p.output, "");
    }
    // Above 65535, negative, and digits with trailing text. The answer needs the note variables
    // but not the hook port, so it is still printed. The event name sits under the key "e" here,
    // so the quoted name alone is enough to bring the answer.
    for (std::string port : {"70000", "-5", "12a"}) {  // bad port: the answer, then nothing sent
        FakeProcess p;
        relay.fill(p);
        p.vars["TESSALOO_PORT"] = port;
        p.input = "{\"e\":\"SessionStart\"}";
        term::relay_hook(p.io());
        EXPECT_NE(p.output, "") << port;
    }
    EXPECT_TRUE(relay.wait_for_hooks(2));
    // A moment for a hook that should not have been sent to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(relay.mutex);
    EXPECT_EQ(relay.hooks.size(), 2u);
}

TEST(HookMode, wrong_token_is_refused_by_the_relay) {
    RecordingRelay relay;
    FakeProcess p;
    relay.fill(p);
    p.vars["TESSALOO_TOKEN"] = "not-the-token";
    p.input = "{}";
    term::relay_hook(p.io());
    // A hook that must not arrive gives nothing to wait for, so a fixed pause gives a wrongly
    // accepted one time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(relay.mutex);
    EXPECT_TRUE(relay.hooks.empty());
}

TEST(NoteMode, argument_and_environment_errors) {
    const std::string usage =
        "tessaloo note: usage: tessaloo note read | write [\"text\"|-] | append [\"text\"|-] | clear\n";
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{}, usage},
        {{"erase"}, usage},
        {{"read", "x"}, usage},
        {{"write", "a", "b"}, "tessaloo note: give the text as one quoted argument, or '-' to read stdin\n"},
        {{"read"},
         "tessaloo note: not running inside a tessaloo pane (TESSALOO_PANE / TESSALOO_NOTE_PORT / TESSALOO_TOKEN "
         "missing)\n"},
    };
    for (const Case& c : cases) {
        FakeProcess p;
        // The pane "abc" is no number and counts as missing. All cases share this environment, yet
        // the first four report their argument errors, which shows that arguments are checked
        // before the environment.
        p.vars = {{"TESSALOO_PANE", "abc"}, {"TESSALOO_NOTE_PORT", "1"}, {"TESSALOO_TOKEN", "t"}};
        EXPECT_EQ(term::note_command(c.args, p.io()), 1);
        EXPECT_EQ(p.error, c.error);
        EXPECT_FALSE(p.input_read);
    }
}

TEST(NoteMode, talks_to_the_relay) {
    RecordingRelay relay;
    {
        FakeProcess p;
        relay.fill(p);
        EXPECT_EQ(term::note_command({"read"}, p.io()), 0) << p.error;
        EXPECT_EQ(p.output, "line one\nline two\n");
    }
    {
        FakeProcess p;
        relay.fill(p);
        // Exactly the limit must pass, and one byte more must fail. As read_input cuts at the
        // limit it is given, the command has to ask for more than kNoteTextLimit bytes to notice
        // the excess.
        p.input = std::string(term::kNoteTextLimit, 'n');
        EXPECT_EQ(term::note_command({"write", "-"}, p.io()), 0) << p.error;
        p.input.push_back('n');
        EXPECT_EQ(term::note_command({"append"}, p.io()), 1);
        EXPECT_EQ(p.error, "tessaloo note: text is larger than 8388608 bytes\n");
        p.input = "\xFF";
        // Errors are appended, so the previous message has to go before the next exact comparison.
        p.error.clear();
        EXPECT_EQ(term::note_command({"write"}, p.io()), 1);
        EXPECT_EQ(p.error, "tessaloo note: stdin is not valid UTF-8\n");
    }
    {
        FakeProcess p;
        relay.fill(p);
        p.vars["TESSALOO_TOKEN"] = "forged";
        EXPECT_EQ(term::note_command({"clear"}, p.io()), 1);
        EXPECT_EQ(p.error, "tessaloo note: the request was refused\n");
    }
    // Just the read and the first write got through. The oversized text, the invalid UTF-8 and the
    // forged token were all stopped before the note callback.
    std::lock_guard lock(relay.mutex);
    ASSERT_EQ(relay.notes.size(), 2u);
    EXPECT_EQ(relay.notes[1].operation, "write");
    EXPECT_EQ(relay.notes[1].text.size(), term::kNoteTextLimit);
}

TEST(NoteMode, replies_without_a_status_line_are_unexpected) {
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener);
    // Stands in for the relay with two malformed replies: one without a newline, one whose first
    // line is no known status. Each note_command call waits for its reply, so the replies are used
    // in order.
    std::thread server([&] {
        for (std::string reply : {"ok", "maybe\nbody"}) {
            auto connection = listener->accept();
            if (!connection) return;
            connection->read_to_end(1 << 20);
            connection->write_all(reply);
        }
    });
    for (int i = 0; i < 2; ++i) {
        FakeProcess p;
        // "+3" passes as a pane number: the command gets as far as the reply instead of reporting
        // a missing environment.
        p.vars = {{"TESSALOO_PANE", "+3"}, {"TESSALOO_NOTE_PORT", std::to_string(listener->port())},
                  {"TESSALOO_TOKEN", "t"}};
        EXPECT_EQ(term::note_command({"read"}, p.io()), 1);
        EXPECT_EQ(p.error, "tessaloo note: unexpected reply from tessaloo\n");
    }
    // The thread uses the listener by reference and must end before the listener is destroyed.
    server.join();
}
