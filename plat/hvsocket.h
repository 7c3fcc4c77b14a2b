#pragma once
// Hyper-V sockets: stream connections from Windows straight into a virtual
// machine it runs (such as WSL's), addressed by the machine's id and a
// service id. Systems without Hyper-V say so as a failure.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "plat/loopback.h"

namespace plat {

// A GUID in its four fields, as the system lays it out.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// The connect limit in whole milliseconds that a wait of `timeout` gives:
// at least 1 (a zero wait still tries), at most 300,000 (five minutes).
std::uint32_t hyperv_connect_timeout_ms(std::chrono::nanoseconds timeout);

// Connects to the service of the virtual machine, giving up after `timeout`
// (kept between 1 ms and 300 s). The stream reads and writes like a TCP one.
// Where the system has no Hyper-V sockets the answer is "not available on
// this system".
std::expected<TcpStream, std::string> connect_hyperv_socket(const Guid& vm, const Guid& service,
                                                           std::chrono::milliseconds timeout);

}  // namespace plat
