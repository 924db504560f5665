// What the two programs ask of the operating system, behind one small interface.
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
};

// Joins pieces with `separator`, dropping empty pieces and doubled separators.
std::string joinPieces(char separator, const std::vector<std::string>& pieces);

// The platform of the running program.
Platform& systemPlatform();

}  // namespace movra
