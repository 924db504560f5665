// The uninstaller: removes what Setup placed for the current user and keeps the
// user's data. Written beside the Launcher by Setup; the uninstall entry runs it.
#include <string>
#include <vector>

#include "common/platform.hpp"
#include "installer/uninstall_steps.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A working folder inside the install folder would keep Windows from removing that folder.
    wchar_t temp[MAX_PATH + 2];
    if (GetTempPathW(MAX_PATH + 1, temp) > 0) SetCurrentDirectoryW(temp);

    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count && argv != nullptr; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), size, nullptr, nullptr);
        arg.pop_back();  // the terminating NUL
        args.push_back(arg);
    }
    if (argv != nullptr) LocalFree(argv);
    return movra::runUninstaller(movra::systemPlatform(), args);
}
#else
int main(int argc, char** argv) {
    return movra::runUninstaller(movra::systemPlatform(), std::vector<std::string>(argv + 1, argv + argc));
}
#endif
