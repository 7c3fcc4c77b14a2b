#include "plat/piped.h"

#include <windows.h>

#include <algorithm>
#include <map>

#include "plat/cmdline.h"
#include "plat/paths.h"
#include "plat/win32/commandword.h"
#include "plat/win32/start.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

using win32::narrow;
using win32::widen;

HANDLE as_handle(std::intptr_t raw) { return reinterpret_cast<HANDLE>(raw); }
std::intptr_t as_raw(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

SysError error_of(DWORD code) {
    SetLastError(code);
    return last_system_error();
}

// A variable as the child will see it: the launch's own change, else ours.
std::wstring launch_variable(const PipedLaunch& launch, std::string_view name) {
    const auto upper = [](std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    };
    std::optional<std::optional<std::string>> changed;
    for (const auto& [key, value] : launch.env)
        if (upper(key) == upper(std::string(name))) changed = value;
    if (changed) return widen(changed->value_or(""));
    return widen(env(name).value_or(""));
}

std::wstring environment_block(const EnvChanges& changes) {
    // Names compare without case, and the block is sorted, as Windows expects.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> env;
    const auto key_of = [](std::wstring name) {
        for (wchar_t& c : name)
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
        return name;
    };
    for (auto& [name, value] : environment()) env[key_of(widen(name))] = {widen(name), widen(value)};
    for (const auto& [name, value] : changes) {
        if (value)
            env[key_of(widen(name))] = {widen(name), widen(*value)};
        else
            env.erase(key_of(widen(name)));
    }
    std::wstring block;
    for (const auto& [key, entry] : env) {
        block += entry.first + L"=" + entry.second;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

bool is_batch_file(std::string_view program) {
    if (program.size() < 4) return false;
    std::string tail(program.substr(program.size() - 4));
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".cmd" || tail == ".bat";
}

}  // namespace

std::expected<void, SysError> write_stream(const Stream& stream, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(as_handle(stream.raw()), bytes.data(), chunk, &written, nullptr))
            return std::unexpected(last_system_error());
        bytes.remove_prefix(written);
    }
    return {};
}

std::expected<PipedChild, SysError> start_piped(const PipedLaunch& launch) {
    std::wstring line;
    std::wstring application;
    if (launch.command_line) {
        // cmd.exe /s drops the outer quotes and runs the rest unchanged.
        wchar_t system[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(system, MAX_PATH);
        application = std::wstring(system, length) + L"\\cmd.exe";
        // Its program comes from PATH, never from the folder it runs in.
        auto resolved = win32::with_program_resolved(*launch.command_line, launch_variable(launch, "PATH"),
                                                     launch_variable(launch, "PATHEXT"));
        if (!resolved) return std::unexpected(SysError{resolved.error(), true});
        line = widen(command_processor_line(*resolved));
    } else if (is_batch_file(launch.program)) {
        // A file name holds no quote; a % in it would be expanded.
        if (launch.program.find('%') != std::string::npos)
            return std::unexpected(SysError{"the batch file's path holds a % the command processor would expand", false});
        std::string inner = "\"" + launch.program + "\"";
        for (const std::string& arg : launch.args) {
            auto quoted = quote_batch_word(arg);
            if (!quoted)
                return std::unexpected(SysError{"an argument holds a character the command processor would act on", false});
            inner += " " + *quoted;
        }
        wchar_t system[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(system, MAX_PATH);
        application = std::wstring(system, length) + L"\\cmd.exe";
        // /v:off: with delayed expansion a ! would act even inside quotes.
        line = L"cmd.exe /d /v:off /s /c \"" + widen(inner) + L"\"";
    } else {
        application = widen(launch.program);
        line = widen(quote_command_word(launch.program));
        for (const std::string& arg : launch.args) line += L" " + widen(quote_command_word(arg));
    }
    std::wstring block = environment_block(launch.env);

    // Our ends stay private; the child's ends are inheritable and passed in
    // an explicit handle list so that no other handle leaks into the child.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr, err_read = nullptr,
           err_write = nullptr;
    const auto close_all = [&] {
        for (HANDLE h : {in_read, in_write, out_read, out_write, err_read, err_write})
            if (h) CloseHandle(h);
    };
    if (launch.null_streams) {
        const auto null_device = [&](DWORD access) {
            HANDLE h = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            return h == INVALID_HANDLE_VALUE ? nullptr : h;
        };
        in_read = null_device(GENERIC_READ);
        out_write = null_device(GENERIC_WRITE);
        err_write = null_device(GENERIC_WRITE);
        if (!in_read || !out_write || !err_write) {
            SysError error = last_system_error();
            close_all();
            return std::unexpected(error);
        }
    } else {
        if (!CreatePipe(&in_read, &in_write, &inherit, 0) || !CreatePipe(&out_read, &out_write, &inherit, 0) ||
            !CreatePipe(&err_read, &err_write, &inherit, 0)) {
            SysError error = last_system_error();
            close_all();
            return std::unexpected(error);
        }
        SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
        if (launch.null_input) {
            HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (nul == INVALID_HANDLE_VALUE) {
                SysError error = last_system_error();
                close_all();
                return std::unexpected(error);
            }
            CloseHandle(in_read);
            CloseHandle(in_write);
            in_read = nul;
            in_write = nullptr;
        }
        SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    }

    HANDLE list[3] = {in_read, out_write, err_write};
    SIZE_T attribute_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::vector<char> attribute_storage(attribute_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_storage.data());
    const bool have_list =
        InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size) &&
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list, sizeof list, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in_read;
    startup.StartupInfo.hStdOutput = out_write;
    startup.StartupInfo.hStdError = err_write;
    if (have_list) startup.lpAttributeList = attributes;

    std::vector<wchar_t> command(line.begin(), line.end());
    command.push_back(L'\0');
    const std::wstring folder = widen(launch.folder);
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        (have_list ? EXTENDED_STARTUPINFO_PRESENT : 0);
    PROCESS_INFORMATION info{};
    const BOOL ok = win32::create_process(application.c_str(), command.data(), TRUE, flags, block.data(),
                                          folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
    const DWORD failure = ok ? 0 : GetLastError();
    if (have_list) DeleteProcThreadAttributeList(attributes);
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
    in_read = out_write = err_write = nullptr;
    if (!ok) {
        close_all();
        return std::unexpected(error_of(failure));
    }

    PipedChild child;
    // The job is joined while the process is still suspended: nothing it
    // starts can run outside it.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        child.job_problem = "no job object: " + last_system_error().message;
    } else {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
            !AssignProcessToJobObject(job, info.hProcess)) {
            child.job_problem = "the process could not join its job: " + last_system_error().message;
            CloseHandle(job);
        } else {
            child.job = JobGuard(as_raw(job));
        }
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    child.process = Child(as_raw(info.hProcess));
    if (!launch.null_streams) {
        if (in_write) child.input = Stream(as_raw(in_write));
        child.output = Stream(as_raw(out_read));
        child.error = Stream(as_raw(err_read));
    }
    return child;
}

bool batch_path_unsafe(std::string_view program) {
    return is_batch_file(program) && program.find_first_of("&^%\"") != std::string_view::npos;
}

}  // namespace plat
