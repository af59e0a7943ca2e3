/*
 * Runs the server binary through fork and exec, with its output sent to files that the test reads
 * back to learn the port or an error. An ended process can be reaped only once, so WaitForPort and
 * Wait record that in `exited_` and `status_`, and the destructor kills and reaps only what is
 * still unreaped.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace halvory::server::test {

// The real halvory-server program in a process of its own, its output in files of a folder.
class ServerProgram {
public:
    ServerProgram(const std::string& folder, std::vector<std::string> args,
                  const std::string& environment = "")
        : out_(folder + "/out-" + std::to_string(next_) + ".txt"),
          err_(folder + "/err-" + std::to_string(next_) + ".txt") {
        ++next_;
        pid_ = fork();
        if (pid_ == 0) {
            if (!std::freopen(out_.c_str(), "w", stdout) || !std::freopen(err_.c_str(), "w", stderr))
                _exit(126);
            if (!environment.empty())
                putenv(const_cast<char*>(environment.c_str()));
            // The pointers lead into `args`, which lives until execv replaces the process; the
            // null pointer ends the list.
            std::vector<char*> argv{const_cast<char*>(HALVORY_SERVER_BINARY)};
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(HALVORY_SERVER_BINARY, argv.data());
            // _exit leaves out the exit handlers and buffered output that the child inherited from
            // the test program.
            _exit(127);
        }
    }
    ~ServerProgram() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    // The port it listens on, once it says so; 0 when it ended first.
    int WaitForPort() {
        while (true) {
            std::ifstream in(out_);
            std::string line;
            std::getline(in, line);
            const std::size_t at = line.find("listening on http://");
            // The file may be read while the line is half written; " (database" comes after the
            // port, so seeing it means the number is complete. The search starts 20 characters on,
            // past the colon of "http:".
            if (at != std::string::npos && line.find(" (database") != std::string::npos)
                return std::atoi(line.c_str() + line.find(':', at + 20) + 1);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                status_ = status;
                return 0;
            }
            usleep(5000);
        }
    }

    // Its exit status, once it ended.
    int Wait() {
        if (!exited_) {
            waitpid(pid_, &status_, 0);
            exited_ = true;
        }
        // A process ended by SIGKILL gives 128 + 9 = 137.
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

    void Kill(int signal) { kill(pid_, signal); }
    pid_t pid() const { return pid_; }
    std::string Errors() const { return Read(err_); }
    std::string Output() const { return Read(out_); }

private:
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Numbers the output files, so that several servers can share a folder.
    static inline int next_ = 0;
    std::string out_, err_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

}  // namespace halvory::server::test
