// The XDG user folders, read through the platform layer.
#include "common/platform.hpp"

namespace movra {

namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The value of `name` in a user-dirs.dirs text: a shell assignment of a
// double-quoted path that is absolute or starts with $HOME. Empty when absent.
std::string userDirsValue(const std::string& text, const std::string& name, const std::string& home) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        from = to + 1;
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, name.size() + 1, name + "=") != 0) continue;
        std::string quoted = line.substr(start + name.size() + 1);
        while (!quoted.empty() && (quoted.back() == '\r' || quoted.back() == ' ' || quoted.back() == '\t'))
            quoted.pop_back();
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') continue;
        std::string value;
        bool fromHome = quoted.compare(1, 5, "$HOME") == 0;
        for (std::size_t i = fromHome ? 6 : 1; i + 1 < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
            value += quoted[i];
        }
        if (fromHome && (value.empty() || value[0] == '/')) value = home + value;
        else if (fromHome) continue;  // "$HOMEx" names another variable
        if (isAbsolute(value)) return value;
    }
    return {};
}

}  // namespace

std::string xdgDocumentsFolder(Platform& platform) {
    const std::string given = platform.env("XDG_DOCUMENTS_DIR");
    if (isAbsolute(given)) return given;
    const std::string home = platform.env("HOME");
    if (!isAbsolute(home)) return {};
    std::string config = platform.env("XDG_CONFIG_HOME");
    if (!isAbsolute(config)) config = platform.joinPath({home, ".config"});
    std::string text;
    if (platform.readFile(platform.joinPath({config, "user-dirs.dirs"}), text) == FileResult::Ok) {
        const std::string listed = userDirsValue(text, "XDG_DOCUMENTS_DIR", home);
        if (!listed.empty()) return listed;
    }
    return platform.joinPath({home, "Documents"});
}

std::string xdgDataHome(Platform& platform) {
    const std::string xdg = platform.env("XDG_DATA_HOME");
    if (isAbsolute(xdg)) return xdg;
    const std::string home = platform.env("HOME");
    if (isAbsolute(home)) return platform.joinPath({home, ".local", "share"});
    return {};
}

FileResult writeFileAtomically(Platform& platform, const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    FileResult result = platform.writeFileSynced(temporary, bytes);
    if (result == FileResult::Ok) result = platform.replaceFile(temporary, path);
    if (result != FileResult::Ok) platform.removeFile(temporary);
    return result;
}

}  // namespace movra
