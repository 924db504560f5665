// The uninstaller's steps: take away what Setup placed, never the user's data.
#pragma once

#include <string>
#include <vector>

#include "common/platform.hpp"

namespace movra {

inline constexpr unsigned short kAppPort = 19744;
inline constexpr const char* kFinishFlag = "/finish";

// Exit statuses of the uninstaller.
enum UninstallStatus {
    kUninstalled = 0,     // everything named below is gone
    kAppRunning = 1,      // the application answers on its port: nothing removed
    kLeftSomething = 2,   // something could not be removed; the message names it
    kBadArguments = 3,    // nothing removed
};

// Runs the uninstaller with its command-line arguments (the program name left out).
//
// No arguments, or "/quiet": when the application's port answers, says so and
// removes nothing. Otherwise removes the Launcher beside this program (and
// stops there when that fails), both shortcuts and the uninstall entry, then
// hands its own removal to a copy of itself in the temporary folder, which
// waits for this process to end ("/finish PATH PROCESS-ID"): a running
// program's file cannot be deleted on Windows. Shows one message at the end,
// unless "/quiet". The browser profile and the documents folder are never touched.
int runUninstaller(Platform& platform, const std::vector<std::string>& args);

}  // namespace movra
