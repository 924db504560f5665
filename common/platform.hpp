// What the programs ask of the operating system, behind one small interface.
// Program logic takes a Platform& and never calls the OS directly; tests pass a fake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace movra {

// A started child process; `started` is false when the start failed.
struct Process {
    bool started = false;
    std::intptr_t handle = 0;  // process handle on Windows, pid elsewhere
};

// One named value of a registry key: a text (REG_SZ) or a number (REG_DWORD).
struct RegistryValue {
    std::string name;
    std::string text;
    std::uint32_t number = 0;
    bool isNumber = false;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Value of an environment variable; empty when unset.
    virtual std::string env(const std::string& name) = 0;
    // The folder the system names for temporary files, without a trailing separator.
    virtual std::string tempFolder() = 0;
    // Pieces joined with the platform's separator; empty pieces contribute nothing.
    virtual std::string joinPath(const std::vector<std::string>& pieces) = 0;
    // Creates the folder and every missing parent, mode 0755; true when it exists afterwards.
    virtual bool makeFolders(const std::string& path) = 0;
    // Creates the file or cuts an existing one, writes all bytes, closes; mode 0755.
    virtual bool writeFile(const std::string& path, std::string_view bytes) = 0;
    // True when anything exists at the path.
    virtual bool pathExists(const std::string& path) = 0;
    // Starts a program with the argument list, standard streams on the null device,
    // environment and working folder inherited. A bare name is looked up on the search path.
    virtual Process start(const std::string& program, const std::vector<std::string>& args) = 0;
    // Returns when the process has ended; at once for a process that never started.
    virtual void wait(Process& process) = 0;
    virtual void sleepMs(int milliseconds) = 0;

    // ---- What the uninstaller needs as well.

    // Removes one file; true when nothing is left at the path.
    virtual bool removeFile(const std::string& path) = 0;
    // Removes a folder that is empty; false when it holds anything or cannot go.
    virtual bool removeEmptyFolder(const std::string& path) = 0;
    // Copies a file, replacing the target; true when the copy is whole.
    virtual bool copyFile(const std::string& from, const std::string& to) = 0;
    // Creates the key under the current user's registry hive and sets each value;
    // false when the key cannot be opened or a value cannot be set (always false
    // where there is no registry).
    virtual bool setUserRegistryValues(const std::string& key, const std::vector<RegistryValue>& values) = 0;
    // Removes the key under the current user's hive with everything below it;
    // true when it is gone (also when it never existed).
    virtual bool removeUserRegistryKey(const std::string& key) = 0;
    // True when a TCP connection to 127.0.0.1 on the port is accepted.
    virtual bool loopbackPortAnswers(unsigned short port) = 0;
    // The full path of the running program's executable.
    virtual std::string ownExecutable() = 0;
    // The running program's process id.
    virtual long ownProcessId() = 0;
    // Another running process, for wait(); not started when it has ended or cannot be opened.
    virtual Process processById(long id) = 0;
    // Shows a short message to the user and returns when it is closed.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
};

// Joins pieces with `separator`, dropping empty pieces and doubled separators.
std::string joinPieces(char separator, const std::vector<std::string>& pieces);

// The platform of the running program.
Platform& systemPlatform();

}  // namespace movra
