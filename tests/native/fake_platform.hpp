// A platform that records every call and answers from tables, for the program logic's tests.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/platform.hpp"

namespace movra::testing {

class FakePlatform : public Platform {
public:
    explicit FakePlatform(char separator = '\\') : separator_(separator) {}

    // Answer tables.
    std::map<std::string, std::string> variables;
    std::set<std::string> existing;          // paths whose status can be read
    std::set<std::string> unstartable;       // programs whose start fails
    std::set<std::string> unwritable;        // paths whose write fails
    std::string temp = "C:\\Users\\Rahim\\AppData\\Local\\Temp";
    std::set<std::string> unremovable;       // paths whose removal fails (the file stays)
    std::set<unsigned short> answeringPorts; // loopback ports where a connection is accepted
    std::set<long> runningProcesses;         // ids that processById can open
    bool registryFails = false;              // every registry call fails
    std::string self = "C:\\Programs\\Uninstall.exe";  // ownExecutable
    long processId = 4242;

    // The current user's registry: key, then value name, then the value as
    // text ("dword:N" for numbers).
    std::map<std::string, std::map<std::string, std::string>> registry;
    // Messages shown, "title | text" each.
    std::vector<std::string> messages;
    std::string documents = "C:\\Users\\Rahim\\Documents";
    std::string localData = "C:\\Users\\Rahim\\AppData\\Local";
    std::string today = "2026-12-15";
    std::set<std::string> unmakeable;        // folders whose making fails
    std::set<std::string> unreplaceable;     // targets whose replacement fails
    std::set<std::string> unreadable;        // files whose read fails
    bool diskFull = false;                   // every synced write fails as a full disk
    bool foldersMustExist = false;           // a synced write into a folder not made fails as not found
    // A synced write to a path named here stops after that many bytes and fails,
    // leaving those bytes behind, as a crash or a pulled drive would.
    std::map<std::string, std::size_t> cutWrites;
    std::int64_t clock = 1'800'000'000;      // modification time of the next write; each write adds a second
    std::map<std::string, std::int64_t> modified;

    // What happened, one line per call, in order.
    std::vector<std::string> calls;
    // Files written, by path.
    std::map<std::string, std::string> written;

    std::string env(const std::string& name) override {
        calls.push_back("env " + name);
        auto found = variables.find(name);
        return found == variables.end() ? "" : found->second;
    }
    std::string tempFolder() override {
        calls.push_back("temp");
        return temp;
    }
    std::string joinPath(const std::vector<std::string>& pieces) override {
        return joinPieces(separator_, pieces);
    }
    bool makeFolders(const std::string& path) override {
        calls.push_back("mkdir " + path);
        if (unmakeable.count(path)) return false;
        existing.insert(path);
        return true;
    }
    bool writeFile(const std::string& path, std::string_view bytes) override {
        calls.push_back("write " + path);
        if (unwritable.count(path)) return false;
        written[path] = std::string(bytes);
        existing.insert(path);
        return true;
    }
    bool pathExists(const std::string& path) override {
        calls.push_back("stat " + path);
        return existing.count(path) > 0;
    }
    std::string documentsFolder() override {
        calls.push_back("documents");
        return documents;
    }
    std::string localDataFolder() override {
        calls.push_back("local data");
        return localData;
    }
    FileResult writeFileSynced(const std::string& path, std::string_view bytes) override {
        calls.push_back("write synced " + path);
        if (diskFull) return FileResult::DiskFull;
        if (unwritable.count(path)) return FileResult::Failed;
        if (foldersMustExist && !existing.count(path.substr(0, path.rfind(separator_)))) return FileResult::NotFound;
        auto cut = cutWrites.find(path);
        const bool isCut = cut != cutWrites.end();
        store(path, bytes.substr(0, isCut ? cut->second : bytes.size()));
        return isCut ? FileResult::Failed : FileResult::Ok;
    }
    FileResult replaceFile(const std::string& from, const std::string& to) override {
        calls.push_back("replace " + from + " -> " + to);
        auto found = written.find(from);
        if (found == written.end()) return FileResult::NotFound;
        if (unreplaceable.count(to)) return FileResult::Failed;
        written[to] = std::move(found->second);
        modified[to] = modified[from];
        forget(from);
        existing.insert(to);
        return FileResult::Ok;
    }
    FileResult readFile(const std::string& path, std::string& bytes) override {
        calls.push_back("read " + path);
        auto found = written.find(path);
        if (unreadable.count(path)) return FileResult::Failed;
        if (found == written.end()) return FileResult::NotFound;
        bytes = found->second;
        return FileResult::Ok;
    }
    std::vector<FolderEntry> listFolder(const std::string& path) override {
        calls.push_back("list " + path);
        std::vector<FolderEntry> entries;
        const std::string prefix = path + separator_;
        for (const auto& [file, bytes] : written) {
            if (file.rfind(prefix, 0) != 0 || file.find(separator_, prefix.size()) != std::string::npos) continue;
            entries.push_back({file.substr(prefix.size()), bytes.size(), modified[file], false});
        }
        for (const std::string& folder : existing) {
            if (folder.rfind(prefix, 0) != 0 || folder.find(separator_, prefix.size()) != std::string::npos ||
                written.count(folder))
                continue;
            entries.push_back({folder.substr(prefix.size()), 0, 0, true});
        }
        return entries;
    }
    bool removeFile(const std::string& path) override {
        calls.push_back("remove " + path);
        if (unremovable.count(path)) return false;
        forget(path);
        return true;
    }
    // Removes a folder and everything in it, as a user deleting it would.
    void removeFolder(const std::string& path) {
        for (auto at = existing.begin(); at != existing.end();) {
            if (*at == path || at->rfind(path + separator_, 0) == 0) {
                written.erase(*at);
                at = existing.erase(at);
            } else {
                ++at;
            }
        }
    }
    std::string localDate() override { return today; }

    // Puts a file in place without recording a call, as if it had been there before.
    void store(const std::string& path, std::string_view bytes) {
        written[path] = std::string(bytes);
        modified[path] = clock++;
        existing.insert(path);
    }

    Process start(const std::string& program, const std::vector<std::string>& args) override {
        std::string line = "start " + program;
        for (const std::string& a : args) line += " [" + a + "]";
        calls.push_back(line);
        if (unstartable.count(program)) return {};
        return {true, ++lastHandle_};
    }
    void wait(Process& process) override {
        calls.push_back(process.started ? "wait " + std::to_string(process.handle) : "wait none");
        process.started = false;
    }
    void sleepMs(int milliseconds) override { calls.push_back("sleep " + std::to_string(milliseconds)); }

    bool removeEmptyFolder(const std::string& path) override {
        calls.push_back("rmdir " + path);
        const std::string inside = path + separator_;
        for (const std::string& other : existing) {
            if (other.rfind(inside, 0) == 0) return false;
        }
        return existing.erase(path) > 0;
    }
    bool copyFile(const std::string& from, const std::string& to) override {
        calls.push_back("copy " + from + " -> " + to);
        if (!existing.count(from) || unwritable.count(to)) return false;
        written[to] = written.count(from) ? written[from] : "";
        existing.insert(to);
        return true;
    }
    bool setUserRegistryValues(const std::string& key, const std::vector<RegistryValue>& values) override {
        calls.push_back("reg set " + key);
        if (registryFails) return false;
        for (const RegistryValue& value : values) {
            registry[key][value.name] = value.isNumber ? "dword:" + std::to_string(value.number) : value.text;
        }
        return true;
    }
    bool removeUserRegistryKey(const std::string& key) override {
        calls.push_back("reg delete " + key);
        if (registryFails) return false;
        registry.erase(key);
        return true;
    }
    bool loopbackPortAnswers(unsigned short port) override {
        calls.push_back("probe " + std::to_string(port));
        return answeringPorts.count(port) > 0;
    }
    std::string ownExecutable() override { return self; }
    long ownProcessId() override { return processId; }
    Process processById(long id) override {
        calls.push_back("open process " + std::to_string(id));
        if (!runningProcesses.count(id)) return {};
        return {true, static_cast<std::intptr_t>(id)};
    }
    void showMessage(const std::string& title, const std::string& text) override {
        calls.push_back("message");
        messages.push_back(title + " | " + text);
    }

    // The recorded calls that start with `prefix`.
    std::vector<std::string> callsStarting(const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const std::string& call : calls) {
            if (call.rfind(prefix, 0) == 0) matching.push_back(call);
        }
        return matching;
    }

private:
    void forget(const std::string& path) {
        written.erase(path);
        modified.erase(path);
        existing.erase(path);
    }

    char separator_;
    std::intptr_t lastHandle_ = 0;
};

}  // namespace movra::testing
