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

    bool removeFile(const std::string& path) override {
        calls.push_back("rm " + path);
        if (unremovable.count(path)) return false;
        existing.erase(path);
        written.erase(path);
        return true;
    }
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
    char separator_;
    std::intptr_t lastHandle_ = 0;
};

}  // namespace movra::testing
