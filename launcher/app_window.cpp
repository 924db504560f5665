#include "launcher/app_window.hpp"

namespace movra {
namespace {

const char* const kEdgePieces[] = {"Microsoft", "Edge", "Application", "msedge.exe"};
const char* const kChromePieces[] = {"Google", "Chrome", "Application", "chrome.exe"};
const char* const kLinuxBrowsers[] = {"microsoft-edge", "google-chrome", "chromium", "chromium-browser"};

std::string underBase(Platform& platform, const std::string& base, const char* const (&pieces)[4]) {
    if (base.empty()) return {};
    return platform.joinPath({base, pieces[0], pieces[1], pieces[2], pieces[3]});
}

std::vector<std::string> windowsCandidates(Platform& platform) {
    std::string programFilesX86 = platform.env("ProgramFiles(x86)");
    const std::string programFiles = platform.env("ProgramFiles");
    if (programFilesX86.empty()) programFilesX86 = programFiles;
    const std::string localAppData = platform.env("LOCALAPPDATA");

    std::vector<std::string> candidates;
    for (const std::string& path : {underBase(platform, programFilesX86, kEdgePieces),
                                    underBase(platform, programFiles, kEdgePieces),
                                    underBase(platform, localAppData, kEdgePieces),
                                    underBase(platform, programFiles, kChromePieces),
                                    underBase(platform, localAppData, kChromePieces)}) {
        if (!path.empty()) candidates.push_back(path);
    }
    return candidates;
}

// Each browser name in every absolute folder of the search path, browser by browser.
std::vector<std::string> linuxCandidates(Platform& platform) {
    const std::string searchPath = platform.env("PATH");
    std::vector<std::string> folders;
    std::size_t from = 0;
    while (from <= searchPath.size()) {
        std::size_t to = searchPath.find(':', from);
        if (to == std::string::npos) to = searchPath.size();
        const std::string folder = searchPath.substr(from, to - from);
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
        from = to + 1;
    }
    std::vector<std::string> candidates;
    for (const char* name : kLinuxBrowsers) {
        for (const std::string& folder : folders) candidates.push_back(platform.joinPath({folder, name}));
    }
    return candidates;
}

}  // namespace

std::vector<std::string> browserCandidates(Platform& platform, HostKind host) {
    return host == HostKind::Windows ? windowsCandidates(platform) : linuxCandidates(platform);
}

std::string profileFolder(Platform& platform, HostKind host) {
    std::string base = host == HostKind::Windows ? platform.env("LOCALAPPDATA") : xdgDataHome(platform);
    if (base.empty()) base = platform.tempFolder();
    return platform.joinPath({base, "Vantrel", "ContractorManager", "BrowserProfile"});
}

std::vector<std::string> appWindowArgs(const std::string& profile) {
    return {std::string("--app=") + kPageAddress,
            "--window-size=1280,800",
            "--window-position=80,40",
            "--user-data-dir=" + profile,
            "--no-first-run",
            "--disable-features=Translate"};
}

PreparedCommand browserCmd(Platform& platform, HostKind host) {
    const std::vector<std::string> candidates = browserCandidates(platform, host);
    const std::string profile = profileFolder(platform, host);
    platform.makeFolders(profile);
    for (const std::string& candidate : candidates) {
        if (platform.pathExists(candidate)) return {candidate, appWindowArgs(profile), true};
    }
    if (host == HostKind::Windows) {
        return {"rundll32", {"url.dll,FileProtocolHandler", kPageAddress}, false};
    }
    return {"xdg-open", {kPageAddress}, false};
}

PreparedCommand openApp(Platform& platform, bool wait, HostKind host) {
    PreparedCommand command = browserCmd(platform, host);
    Process process = platform.start(command.program, command.args);
    if (wait && command.isBrowser) platform.wait(process);
    return command;
}

}  // namespace movra
