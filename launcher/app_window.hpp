// Choosing the program that shows the page, and starting it.
#pragma once

#include <string>
#include <vector>

#include "common/platform.hpp"

namespace movra {

inline constexpr const char* kPageAddress = "http://127.0.0.1:19744/";

// Which operating system's browser locations and URL handler apply.
enum class HostKind { Windows, Linux };

#ifdef _WIN32
inline constexpr HostKind kNativeHost = HostKind::Windows;
#else
inline constexpr HostKind kNativeHost = HostKind::Linux;
#endif

// A process command prepared but not yet started.
struct PreparedCommand {
    std::string program;
    std::vector<std::string> args;
    bool isBrowser = false;
};

// Browser executables to examine, in order. Candidates whose base folder is
// unknown are left out rather than resolved against the working folder.
std::vector<std::string> browserCandidates(Platform& platform, HostKind host);

// The private profile folder of the app window.
std::string profileFolder(Platform& platform, HostKind host);

// The six arguments that open the page in an application window.
std::vector<std::string> appWindowArgs(const std::string& profile);

// Creates the profile folder, then picks the first candidate that exists, or
// the URL handler command when none does.
PreparedCommand browserCmd(Platform& platform, HostKind host = kNativeHost);

// Starts the app window; waits for it when `wait` is set and a browser was found.
// Returns the command that was started.
PreparedCommand openApp(Platform& platform, bool wait, HostKind host = kNativeHost);

}  // namespace movra
