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
