#include "space/linux/packserver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/space/linux/fakeserver.h"
#include "space/linux/pack.h"
#include "space/linux/server/proof.h"

namespace {

using namespace std::chrono_literals;

// A server record aimed at a port on 127.0.0.1, with short waits; the VM
// route goes wherever `vm` says (nowhere by default).
pack::PackServer record_for(std::uint16_t port, std::string token) {
    pack::PackServer server;
    server.port = port;
    server.token = std::move(token);
    // The id itself stays at its default, which is enough because the connect_vm functions used in
    // these tests ignore both Guid arguments.
    server.vm_id_known = true;
    server.times = {200ms, 200ms, 2000ms, 300ms, 5ms};
    // Fails at once instead of using up its time-out, so a test that keeps this function can only
    // be answered over loopback.
    server.connect_vm = [](const plat::Guid&, const plat::Guid&, std::chrono::milliseconds) {
        return std::expected<plat::TcpStream, std::string>(std::unexpected(std::string("no VM here")));
    };
    return server;
}

// Plays the VM route with a loopback connection to `port`, so a single FakeServer can answer on
// both routes. The caller's time-out is passed on.
pack::VmConnect vm_reaches(std::uint16_t port) {
    return [port](const plat::Guid&, const plat::Guid&, std::chrono::milliseconds timeout) {
        return plat::connect_loopback(port, timeout);
    };
}

}  // namespace

TEST(PackServerStart, the_token_is_hex_and_handed_over_by_the_environment_only) {
    // The leading "x" shows that hex_append adds to the string and does not replace it. Each byte
    // gives two lower-case digits, so 0x00 and 0x0f keep their leading zeros.
    std::string hex = "x";
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    pack::hex_append(bytes, hex);
    EXPECT_EQ(hex, "x000fa5ff");

    // An unset and an empty WSLENV give the same lone entry, with no stray colon before it. An
    // existing list is kept in front, joined by one colon. The /u flag passes the variable from
    // Windows into Linux.
    EXPECT_EQ(pack::wslenv_value(std::nullopt), "TESSALOO_SERVER_TOKEN/u");
    EXPECT_EQ(pack::wslenv_value(""), "TESSALOO_SERVER_TOKEN/u");
    EXPECT_EQ(pack::wslenv_value("GOPATH/l:USERPROFILE/pu"), "GOPATH/l:USERPROFILE/pu:TESSALOO_SERVER_TOKEN/u");

    const std::string token = "0123456789abcdef0123456789abcdef";
    const plat::PipedLaunch launch = pack::server_launch("C:\\Windows\\System32\\wsl.exe", 50123, token, "A/p");
    EXPECT_EQ(launch.program, "C:\\Windows\\System32\\wsl.exe");
    EXPECT_EQ(launch.args, (std::vector<std::string>{"-d", "tessaloo", "-u", "root", "--exec",
                                                      "/usr/local/bin/tessaloo-server", "--port", "50123"}));
    EXPECT_TRUE(launch.null_streams);
    const plat::EnvChanges env{{"TESSALOO_SERVER_TOKEN", token}, {"WSLENV", "A/p:TESSALOO_SERVER_TOKEN/u"}};
    EXPECT_EQ(launch.env, env);
    // Process listings show command lines, so the token must not occur even inside a longer
    // argument; find looks for it as a substring.
    for (const std::string& arg : launch.args) EXPECT_EQ(arg.find(token), std::string::npos);
}

TEST(PackServerStart, a_taken_default_port_gives_another) {
    // Held here, or already by another program: taken either way.
    auto holder = plat::TcpListener::open(pack::kDefaultServerPort);
    // The holder has to be alive during this call, since it keeps the port taken when its own open
    // succeeded.
    const std::uint16_t port = pack::choose_server_port();
    EXPECT_NE(port, pack::kDefaultServerPort);
    EXPECT_NE(port, 0);
}

TEST(PackServerStart, the_vsock_service_id_carries_the_port) {
    const plat::Guid id = pack::hyperv_service_id(47390);
    // The port fills the first field of the GUID and the rest is Hyper-V's fixed pattern for Linux
    // vsock ports: 47390 is 0xB91E, giving 0000B91E-FACB-11E6-BD58-64006A7986D3.
    EXPECT_EQ(id.data1, 47390u);
    EXPECT_EQ(id.data2, 0xFACB);
    EXPECT_EQ(id.data3, 0x11E6);
    EXPECT_EQ(id.data4, (std::array<std::uint8_t, 8>{0xBD, 0x58, 0x64, 0x00, 0x6A, 0x79, 0x86, 0xD3}));
}

// The rejected replies fail at different stages: a wrong shape, bytes that are not UTF-8, or a
// well-formed pong with a proof that doesn't match. The error quotes the reply without trailing
// blanks, so "pong \r\n" is shown as "pong". Proofs made for the nonce "00" can't match, because
// make_nonce gives 32 digits.
TEST(PackServerPing, sends_the_token_only_after_the_server_proved_it_holds_it) {
    struct Case {
        std::optional<std::string> pong;  // none: the proof for "right"
        std::string error;                // empty: accepted
    } cases[] = {
        {std::nullopt, ""},
        {"pong\n", "unexpected answer to ping: pong"},
        {"pong \r\n", "unexpected answer to ping: pong"},
        {"PONG 1\n", "unexpected answer to ping: PONG 1"},
        {"pong \xff\n", "the reply is not UTF-8 text"},
        {"pong 1.2\r\n", "the server could not prove it is tessaloo's"},
        // A proof made for another nonce, or under another token.
        {"pong " + pack::pong_proof("right", "00") + "\n", "the server could not prove it is tessaloo's"},
        {"pong " + pack::pong_proof("wrong", "00") + "\n", "the server could not prove it is tessaloo's"},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps the lines recorded in one from satisfying the checks of
        // another.
        FakeServer fake("right", c.pong);
        pack::PackServer server = record_for(fake.port(), "right");
        auto ping = pack::ping_pack_server(server, pack::kLoopbackRoute);
        const std::string shown = c.pong.value_or("(proof)");
        EXPECT_TRUE(fake.saw_line_starting("ping ")) << shown;
        if (c.error.empty()) {
            EXPECT_TRUE(ping) << (ping ? "" : ping.error());
            EXPECT_TRUE(fake.saw_line_starting("auth right")) << shown;
        } else {
            EXPECT_EQ(ping ? std::string("accepted") : ping.error(), c.error) << shown;
            // The bare prefix "auth" catches the request whatever token follows it.
            EXPECT_FALSE(fake.saw_line_starting("auth")) << shown;
        }
    }
}

TEST(PackServerPing, each_ping_carries_a_fresh_nonce) {
    const auto first = pack::make_nonce();
    const auto second = pack::make_nonce();
    ASSERT_TRUE(first && second);
    // 32 hex digits carry 16 bytes. The nonce must differ from ping to ping, or a proof recorded
    // earlier would fit again.
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*first, *second);
}

TEST(PackServerPing, a_server_that_proves_itself_but_refuses_the_token_is_named) {
    // The fake proves itself under "mine" but wants "another" at auth, so the ping passes the
    // proof check and fails one step later. The server's own word, "denied", ends up in the error.
    FakeServer fake("mine", std::nullopt, "another");
    pack::PackServer server = record_for(fake.port(), "mine");
    auto ping = pack::ping_pack_server(server, pack::kLoopbackRoute);
    EXPECT_EQ(ping ? std::string("accepted") : ping.error(), "auth refused: denied");
}

TEST(PackServerPing, a_reply_split_over_reads_and_a_stream_end_are_lines) {
    // Two lines in one read: the second stays for the next exchange.
    FakeServer fake("t", "pong 1\nextra\n");
    auto stream = plat::connect_loopback(fake.port(), 1s);
    ASSERT_TRUE(stream);
    // The empty second member holds text already read but not yet returned; the third is the
    // time-out for a reply.
    pack::ServerStream s{std::move(*stream), {}, 2000ms};
    EXPECT_EQ(pack::exchange_line(s, "ping 00"), "pong 1");
    // exchange_line returns the next line in order and does not match it to the request, so one
    // surplus line shifts every later reply by one.
    EXPECT_EQ(pack::exchange_line(s, "ignored"), "extra");
    EXPECT_EQ(pack::exchange_line(s, "auth t"), "what?");  // the reply to "ignored" came next

    // A peer that never answers: the read time-out is the failure.
    auto silent = plat::TcpListener::open();
    // Connecting succeeds although nobody accepts, because the system completes connections for a
    // listening socket. That leaves the read as the step that fails.
    auto quiet = plat::connect_loopback(silent->port(), 1s);
    ASSERT_TRUE(quiet);
    pack::ServerStream q{std::move(*quiet), {}, 50ms};
    EXPECT_EQ(pack::exchange_line(q, "ping"), std::unexpected(std::string("no reply within 50 ms")));
}

TEST(PackServerWait, chooses_the_vm_route_when_it_answers_and_else_127_0_0_1) {
    FakeServer fake("t");
    pack::PackServer loopback_only = record_for(fake.port(), "t");
    // The route is both returned and stored in the record, as the next line checks.
    EXPECT_EQ(pack::wait_for_pack_server(loopback_only), pack::kLoopbackRoute);
    EXPECT_EQ(loopback_only.route, pack::kLoopbackRoute);
    EXPECT_TRUE(pack::check_pack_link(loopback_only));

    pack::PackServer both = record_for(fake.port(), "t");
    // Both routes now lead to the same fake, so the result shows which one is preferred, not which
    // one is alive.
    both.connect_vm = vm_reaches(fake.port());
    EXPECT_EQ(pack::wait_for_pack_server(both), pack::kVmRoute);
    EXPECT_TRUE(pack::check_pack_link(both));

    // Only the VM answers: the wait succeeds, the link check does not.
    pack::PackServer vm_only = record_for(closed_port(), "t");
    vm_only.connect_vm = vm_reaches(fake.port());
    EXPECT_EQ(pack::wait_for_pack_server(vm_only), pack::kVmRoute);
    auto link = pack::check_pack_link(vm_only);
    ASSERT_FALSE(link);
    EXPECT_TRUE(link.error().starts_with("localhost forwarding doesn't work (connect: ")) << link.error();
}

TEST(PackServerWait, gives_up_after_its_answer_time_with_the_last_failure) {
    const std::uint16_t port = closed_port();
    pack::PackServer nobody = record_for(port, "t");
    auto waited = pack::wait_for_pack_server(nobody);
    ASSERT_FALSE(waited);
    const std::string prefix = "no answer on 127.0.0.1:" + std::to_string(port) + " (connect: ";
    EXPECT_TRUE(waited.error().starts_with(prefix)) << waited.error();
    // A failed wait leaves the record without a route.
    EXPECT_EQ(nobody.route, pack::kNoRoute);

    FakeServer fake("right");
    // The fake proves itself under "right" while the record holds "wrong", so each attempt
    // connects but fails at the proof. The last such failure is what the message carries in
    // brackets.
    pack::PackServer wrong_token = record_for(fake.port(), "wrong");
    auto refused = pack::wait_for_pack_server(wrong_token);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no answer on 127.0.0.1:" + std::to_string(fake.port()) +
                                   " (the server could not prove it is tessaloo's)");
    EXPECT_GT(fake.connections(), 1);  // it kept trying until the deadline
    EXPECT_FALSE(fake.saw_line_starting("auth"));
}

TEST(PackServerVmId, reads_the_id_after_vm_id_on_a_command_line) {
    // The first three groups are numbers, while the last two are taken byte by byte:
    // 8293-A4B5C6D7E8F9 becomes 0x82, 0x93, 0xA4 and so on.
    const plat::Guid expected{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    // The accepted lines differ in the case of the flag and the digits, in having braces, and in
    // using tabs or spaces. A flag with no value, a similar flag or a malformed id gives no id.
    struct Case {
        std::string line;
        std::optional<plat::Guid> id;
    } cases[] = {
        {"C:\\wsl\\wslhost.exe --vm-id {0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9} --handle 1234", expected},
        {"wslrelay.exe --mode 1 --VM-ID 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", expected},
        {"wslhost.exe\t--vm-id\t{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", expected},
        {"wslhost.exe --vm-id {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", std::nullopt},  // a short group
        {"wslhost.exe --vm-id {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", std::nullopt},
        {"wslhost.exe --vm-id {0A1B2C3D-4E5F-6071-8293-A4B5-C6D7E8F9}", std::nullopt},  // six groups
        {"wslhost.exe --vm-id", std::nullopt},
        {"wslhost.exe --vmid {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::vm_id_from_command_line(c.line), c.id) << c.line;

    const std::vector<plat::ProcessEntry> processes{
        {1, "WSLHost.EXE"}, {2, "other.exe"}, {3, "wslrelay.exe"}, {4, "wslrelay.exe"}};
    // Process 1 can't be read, 2 has a well-formed id but is another program, and 3 has a
    // malformed id. The answer must come from 4, so none of the earlier failures may end the
    // search.
    const auto lines = [](std::uint32_t id) -> std::optional<std::string> {
        if (id == 1) return std::nullopt;  // unreadable
        if (id == 2) return "other.exe --vm-id {11111111-2222-3333-4444-555555555555}";
        if (id == 3) return "wslrelay.exe --vm-id nonsense";
        return "wslrelay.exe --vm-id {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    };
    EXPECT_EQ(pack::find_vm_id_in(processes, lines), expected);
    EXPECT_EQ(pack::find_vm_id_in({{2, "other.exe"}}, lines), std::nullopt);
}

TEST(PackWarm, reports_an_absent_pack_a_failed_start_and_a_server_that_answers) {
    bool started = false;
    // The first step tells whether the pack is registered, the second starts its server. With no
    // pack the second must not run, which `started` records.
    pack::WarmSteps absent{[] { return false; }, [&] {
                               started = true;
                               return std::expected<pack::PackServer, std::string>(std::unexpected(std::string("x")));
                           }};
    EXPECT_TRUE(std::holds_alternative<pack::Absent>(pack::warm_pack_server(absent)));
    EXPECT_FALSE(started);

    pack::WarmSteps no_wsl{[] { return true; }, [] {
                               return std::expected<pack::PackServer, std::string>(
                                   std::unexpected(std::string("wsl.exe could not be started: it was not found")));
                           }};
    auto failed = pack::warm_pack_server(no_wsl);
    ASSERT_TRUE(std::holds_alternative<pack::StartFailed>(failed));
    // The start's error comes through unchanged.
    EXPECT_EQ(std::get<pack::StartFailed>(failed).error, "wsl.exe could not be started: it was not found");

    FakeServer fake("t");
    pack::WarmSteps answers{[] { return true; }, [&] {
                                return std::expected<pack::PackServer, std::string>(record_for(fake.port(), "t"));
                            }};
    auto warm = pack::warm_pack_server(answers);
    ASSERT_TRUE(std::holds_alternative<pack::Started>(warm));
    // record_for sets no route, so finding one here shows that the warm-up also waited for the
    // server to answer.
    EXPECT_EQ(std::get<pack::Started>(warm).server.route, pack::kLoopbackRoute);
    EXPECT_EQ(std::get<pack::Started>(warm).server.token, "t");

    // Here the start succeeds but nothing listens on the port. That counts as a failed start too,
    // with the wait's message as the error.
    pack::WarmSteps silent{[] { return true; }, [] {
                               return std::expected<pack::PackServer, std::string>(record_for(closed_port(), "t"));
                           }};
    auto quiet = pack::warm_pack_server(silent);
    ASSERT_TRUE(std::holds_alternative<pack::StartFailed>(quiet));
    EXPECT_TRUE(std::get<pack::StartFailed>(quiet).error.starts_with("no answer on 127.0.0.1:"));
}
