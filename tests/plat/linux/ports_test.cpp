// A child's child that listens is found through the child's tree.
#include "plat/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "plat/piped.h"

namespace {

TEST(ListeningPortsLinux, a_grandchild_s_listening_socket_is_found_from_the_child) {
    // sh stays the parent (the "; true" keeps it from exec-ing python) and
    // prints the port python listens on once it does.
    plat::PipedLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c",
                   "/usr/bin/python3 -c 'import socket, time; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); "
                   "s.listen(); print(s.getsockname()[1], flush=True); time.sleep(30)'; true"};
    launch.null_input = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    std::string said;
    char byte = 0;
    while (said.find('\n') == std::string::npos && plat::read_stream(child->output, &byte, 1).value_or(0) == 1)
        said += byte;
    const int port = std::atoi(said.c_str());
    ASSERT_GT(port, 0) << "the child said: " << said;

    const std::vector<std::uint32_t> tree = plat::process_tree(plat::process_id(child->process));
    EXPECT_GE(tree.size(), 2u);
    const std::vector<std::uint16_t> ports = plat::listening_ports(tree);
    EXPECT_NE(std::ranges::find(ports, static_cast<std::uint16_t>(port)), ports.end()) << "port " << port;
    // The child alone (sh) holds no socket.
    const std::uint32_t sh_only[] = {plat::process_id(child->process)};
    EXPECT_TRUE(plat::listening_ports(sh_only).empty());

    child->job.end_job();
    (void)child->process.wait();
}

}  // namespace
