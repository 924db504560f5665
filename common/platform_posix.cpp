// The platform layer over POSIX.
#include "common/platform.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace movra {
namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The program's full path: as given when it holds a slash, else the first
// executable match in an absolute entry of PATH.
std::string resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string entries = path ? path : "";
    std::size_t from = 0;
    while (from <= entries.size()) {
        std::size_t to = entries.find(':', from);
        if (to == std::string::npos) to = entries.size();
        const std::string folder = entries.substr(from, to - from);
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = joinPieces('/', {folder, program});
            if (::access(candidate.c_str(), X_OK) == 0 && !isFolder(candidate)) return candidate;
        }
        from = to + 1;
    }
    return {};
}

FileResult failure(int error) {
    if (error == ENOSPC || error == EDQUOT) return FileResult::DiskFull;
    if (error == ENOENT) return FileResult::NotFound;
    return FileResult::Failed;
}

// Flushes a folder's entries (a rename inside it) to the disk.
void syncFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

class PosixPlatform final : public Platform {
public:
    std::string env(const std::string& name) override {
        const char* value = std::getenv(name.c_str());
        return value ? value : "";
    }

    std::string tempFolder() override {
        std::string folder = env("TMPDIR");
        if (folder.empty()) folder = "/tmp";
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }

    std::string joinPath(const std::vector<std::string>& pieces) override {
        return joinPieces('/', pieces);
    }

    bool makeFolders(const std::string& path) override {
        if (path.empty()) return false;
        for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
            ::mkdir(path.substr(0, at).c_str(), 0755);
        }
        ::mkdir(path.c_str(), 0755);
        return isFolder(path);
    }

    bool writeFile(const std::string& path, std::string_view bytes) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        if (fd < 0) return false;
        bool ok = true;
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            ok = wrote > 0;
            if (ok) done += static_cast<std::size_t>(wrote);
        }
        return ::close(fd) == 0 && ok;
    }

    bool pathExists(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }

    std::string documentsFolder() override { return xdgDocumentsFolder(*this); }

    std::string localDataFolder() override { return xdgDataHome(*this); }

    FileResult writeFileSynced(const std::string& path, std::string_view bytes) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return failure(errno);
        int error = 0;
        std::size_t done = 0;
        while (error == 0 && done < bytes.size()) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) error = wrote < 0 ? errno : EIO;
            else done += static_cast<std::size_t>(wrote);
        }
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && error == 0) error = errno;
        return error == 0 ? FileResult::Ok : failure(error);
    }

    FileResult replaceFile(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno);
        syncFolder(to);
        return FileResult::Ok;
    }

    FileResult readFile(const std::string& path, std::string& bytes) override {
        bytes.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return failure(errno);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return FileResult::Failed;
        }
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char chunk[65536];
        int error = 0;
        while (true) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(fd);
        return error == 0 ? FileResult::Ok : failure(error);
    }

    std::vector<FolderEntry> listFolder(const std::string& path) override {
        std::vector<FolderEntry> entries;
        DIR* folder = ::opendir(path.c_str());
        if (folder == nullptr) return entries;
        while (const dirent* found = ::readdir(folder)) {
            const std::string name = found->d_name;
            if (name == "." || name == "..") continue;
            struct stat info {};
            if (::stat(joinPath({path, name}).c_str(), &info) != 0) continue;
            FolderEntry entry;
            entry.name = name;
            entry.isFolder = S_ISDIR(info.st_mode);
            entry.size = entry.isFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
            entry.modified = static_cast<std::int64_t>(info.st_mtime);
            entries.push_back(entry);
        }
        ::closedir(folder);
        return entries;
    }

    bool removeFile(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }

    std::string localDate() override {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return text;
    }

    Process start(const std::string& program, const std::vector<std::string>& args) override {
        const std::string resolved = resolveProgram(program);
        if (resolved.empty()) return {};
        std::vector<std::string> argv0 = {program};
        argv0.insert(argv0.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argv0) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only the three standard streams pass to the child: no listener leaks into it.
            for (int fd = 0; fd < 3; ++fd) ::dup2(devnull, fd);
            const long limit = ::sysconf(_SC_OPEN_MAX);
            for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) ::close(fd);
            ::execv(resolved.c_str(), argv.data());
            ::_exit(127);
        }
        if (devnull >= 0) ::close(devnull);
        if (pid < 0) return {};
        return {true, static_cast<std::intptr_t>(pid)};
    }

    void wait(Process& process) override {
        if (!process.started) return;
        int status = 0;
        const pid_t pid = static_cast<pid_t>(process.handle);
        pid_t ended;
        while ((ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // Not a child of ours (processById): watch it until it is gone.
        if (ended < 0 && errno == ECHILD) {
            while (::kill(pid, 0) == 0) sleepMs(100);
        }
        process.started = false;
    }

    void sleepMs(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    bool removeEmptyFolder(const std::string& path) override { return ::rmdir(path.c_str()) == 0; }

    bool copyFile(const std::string& from, const std::string& to) override {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        std::string bytes;
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(in, buffer, sizeof(buffer))) != 0) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(in);
        return got == 0 && writeFile(to, bytes);
    }

    // There is no registry here.
    bool setUserRegistryValues(const std::string&, const std::vector<RegistryValue>&) override { return false; }
    bool removeUserRegistryKey(const std::string&) override { return true; }

    bool loopbackPortAnswers(unsigned short port) override {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(probe);
        return answered;
    }

    std::string ownExecutable() override {
        std::string path(4096, '\0');
        const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
        path.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        return path;
    }

    long ownProcessId() override { return static_cast<long>(::getpid()); }

    Process processById(long id) override {
        if (id <= 0 || ::kill(static_cast<pid_t>(id), 0) != 0) return {};
        return {true, static_cast<std::intptr_t>(id)};
    }

    void showMessage(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
};

}  // namespace

Platform& systemPlatform() {
    static PosixPlatform platform;
    return platform;
}

}  // namespace movra
