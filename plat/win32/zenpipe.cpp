/*
 * Carries one-way messages over a named pipe. A sender opens it, writes once and closes; the
 * server loop waits for a writer, gathers bytes until that close or the size limit, hands them to
 * the callback and disconnects before it waits again. Both ends build the pipe's name from the
 * suffix, so they must be given the same one. The server blocks its thread until the callback
 * returns false.
 */
#include "plat/zenpipe.h"

#include <windows.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "plat/win32/wide.h"

namespace plat {

namespace {

// "D:P(A;;GA;;;SID)": a protected list that grants the current user alone,
// so another account on this computer cannot open the pipe.
std::wstring own_user_only_descriptor() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // This first call has no buffer and only stores the length needed; if size stays 0, the
    // descriptor returned is empty, which the server takes as failure.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::wstring descriptor;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(user->User.Sid, &sid)) {
            descriptor = L"D:P(A;;GA;;;" + std::wstring(sid) + L")";
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return descriptor;
}

}  // namespace

std::string zen_pipe_name(std::string_view suffix) { return "\\\\.\\pipe\\tessaloo-zen-" + std::string(suffix); }

ZenSend zen_pipe_send(std::string_view suffix, std::string_view line) {
    HANDLE pipe = CreateFileW(win32::widen(zen_pipe_name(suffix)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // The server makes a single instance, so Busy means it is still taken by another writer; other
    // open errors count as NoPipe.
    if (pipe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_PIPE_BUSY ? ZenSend::Busy : ZenSend::NoPipe;
    DWORD written = 0;
    (void)WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(pipe);
    return ZenSend::Sent;
}

std::string serve_zen_pipe(std::string_view suffix, const std::function<bool(std::string_view)>& on_message) {
    const std::wstring descriptor = own_user_only_descriptor();
    if (descriptor.empty()) return "the current user's account could not be read";
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, &security, nullptr))
        return "the pipe's access list could not be made";
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), security, FALSE};
    // The first instance only: a pipe of this name made by someone else
    // before us is never served.
    HANDLE pipe = CreateNamedPipeW(win32::widen(zen_pipe_name(suffix)).c_str(),
                                   PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                   static_cast<DWORD>(kZenPipeLimit), 0, &attributes);
    LocalFree(security);
    if (pipe == INVALID_HANDLE_VALUE) return "the pipe could not be made (error " + std::to_string(GetLastError()) + ")";
    for (;;) {
        bool go_on = true;
        // A writer may open the pipe before this call, which then fails with ERROR_PIPE_CONNECTED
        // although the connection is good.
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            std::string message;
            char piece[kZenPipePiece];
            // With exactly 4096 bytes held one more read is made, so a message has at most 4608.
            while (message.size() <= kZenPipeLimit) {
                DWORD got = 0;
                if (!ReadFile(pipe, piece, sizeof(piece), &got, nullptr) || got == 0) break;
                message.append(piece, got);
            }
            go_on = on_message(message);
        }
        // Frees the only instance for the next writer; without it the next ConnectNamedPipe would
        // fail.
        DisconnectNamedPipe(pipe);
        if (!go_on) break;
    }
    CloseHandle(pipe);
    return {};
}

}  // namespace plat
