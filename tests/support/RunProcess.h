/*
 * Starts a child program and waits for it, and gives tests a scratch folder with small file
 * helpers. A test typically passes a path from File() as the stderr file and reads it back with
 * Read() once the call has returned.
 */
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Runs a program with arguments (no shell) and returns its exit code; stderr goes to pStderr.
inline int RunProcess(const std::string& pProgram, const std::vector<std::string>& pArgs,
                      const std::string& pStderrFile = "") {
    pid_t pid = fork();
    if (pid == 0) {
        if (!pStderrFile.empty()) {
            if (FILE* f = std::freopen(pStderrFile.c_str(), "w", stderr)) (void)f;
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(pProgram.c_str()));
        for (auto& a : pArgs) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(pProgram.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal maps to 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ballsort-test-XXXXXX").string();
        // mkdtemp replaces the X characters in tmpl itself, so tmpl holds the real path
        // afterwards.
        m_Path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    const std::string& path() const { return m_Path; }
    std::string File(const std::string& pName) const { return m_Path + "/" + pName; }
    void Write(const std::string& pName, const std::string& pText) const { std::ofstream(File(pName)) << pText; }
    std::string Read(const std::string& pName) const {
        std::ifstream in(File(pName));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    nlohmann::json ReadJson(const std::string& pName) const {
        // With exceptions off, text that is not valid JSON gives a discarded value instead of a
        // throw.
        return nlohmann::json::parse(Read(pName), nullptr, false);
    }

private:
    std::string m_Path;
};
