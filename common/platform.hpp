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

// How a file operation ended. A full disk or quota is told apart from other failures.
enum class FileResult { Ok, NotFound, DiskFull, Failed };

// A file or folder inside a listed folder.
struct FolderEntry {
    std::string name;        // last name only
    std::uint64_t size = 0;  // bytes; 0 for a folder
    std::int64_t modified = 0;  // seconds since 1970-01-01 UTC
    bool isFolder = false;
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

    // The user's documents folder as the system names it; empty when it names none.
    virtual std::string documentsFolder() = 0;
    // The user's local application-data folder (LOCALAPPDATA, the XDG data home); empty when unknown.
    virtual std::string localDataFolder() = 0;
    // Creates the file or cuts an existing one, writes all bytes, flushes them to the disk, closes.
    virtual FileResult writeFileSynced(const std::string& path, std::string_view bytes) = 0;
    // Puts the file `from` in the place of `to`, replacing it in one step, and makes that durable.
    virtual FileResult replaceFile(const std::string& from, const std::string& to) = 0;
    // The whole content of a file.
    virtual FileResult readFile(const std::string& path, std::string& bytes) = 0;
    // The entries of a folder, in no particular order; empty when it cannot be read.
    virtual std::vector<FolderEntry> listFolder(const std::string& path) = 0;
    // Removes a file (never a folder); true when it is gone afterwards.
    virtual bool removeFile(const std::string& path) = 0;
    // Today's date on the local clock, "YYYY-MM-DD".
    virtual std::string localDate() = 0;
    // Starts a program with the argument list, standard streams on the null device,
    // environment and working folder inherited. A bare name is looked up on the search path.
    virtual Process start(const std::string& program, const std::vector<std::string>& args) = 0;
    // Returns when the process has ended; at once for a process that never started.
    virtual void wait(Process& process) = 0;
    virtual void sleepMs(int milliseconds) = 0;

    // ---- What the uninstaller needs as well.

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

// Writes a whole file so that a reader finds either the old or the new bytes,
// never a part: a temporary file beside it ("<path>.tmp"), flushed to the disk,
// then put in place. On failure the temporary file is removed and the old file
// is untouched.
FileResult writeFileAtomically(Platform& platform, const std::string& path, std::string_view bytes);

// The XDG documents folder: $XDG_DOCUMENTS_DIR when set, else the line of that
// name in $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config) with $HOME
// expanded, else ~/Documents. Empty without an absolute home.
std::string xdgDocumentsFolder(Platform& platform);
// The XDG data home: $XDG_DATA_HOME when absolute, else ~/.local/share; empty without an absolute home.
std::string xdgDataHome(Platform& platform);

// The platform of the running program.
Platform& systemPlatform();

}  // namespace movra
