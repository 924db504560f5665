// Sets environment variables inside Windows, where Wine cannot overwrite them,
// then runs a program and ends with its exit status.
//
//   movra-test-env NAME=VALUE... -- PROGRAM [ARGUMENT]...
//
// "NAME=" with nothing after it removes the variable. Exit status 254 for a
// bad command line, 255 when the program cannot be started.
#include <windows.h>

#include <string>
#include <vector>

#include "common/command_line.hpp"
#include "tests/windows/test_record.hpp"

namespace {

std::wstring wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                         static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(size));
    return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace movra::wintest;
    const std::vector<std::wstring> args = parsedArguments();
    std::size_t at = 1;
    for (; at < args.size() && args[at] != L"--"; ++at) {
        const std::size_t equals = args[at].find(L'=');
        if (equals == std::wstring::npos || equals == 0) return 254;
        const std::wstring name = args[at].substr(0, equals);
        const std::wstring value = args[at].substr(equals + 1);
        SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    if (at + 1 >= args.size()) return 254;

    const std::wstring program = args[at + 1];
    std::vector<std::string> rest;
    for (std::size_t i = at + 2; i < args.size(); ++i) rest.push_back(utf8(args[i]));
    std::wstring commandLine = wide(movra::windowsCommandLine(utf8(program), rest));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return 255;
    }
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD status = 255;
    GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hProcess);
    return static_cast<int>(status);
}
