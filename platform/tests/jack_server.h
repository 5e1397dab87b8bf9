#pragma once

// A JACK server of our own on the dummy backend, for the tests that need a
// real one; ended by its PID. Ready() is false where jackd is missing.

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class JackServer {
public:
    static bool Installed() { return ::access("/usr/bin/jackd", X_OK) == 0; }

    explicit JackServer(int periodFrames = 256)
    {
        if (!Installed())
            return;
        m_name = "cxtest" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        const std::string period = std::to_string(periodFrames);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl("/usr/bin/jackd", "jackd", "-n", m_name.c_str(), "--no-realtime", "-d", "dummy", "-r", "44100",
                    "-p", period.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string wait = "/usr/bin/jack_wait -s " + m_name + " -w -t 10 >/dev/null 2>&1";
        m_ready = m_pid > 0 && std::system(wait.c_str()) == 0;
    }
    ~JackServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::unsetenv("JACK_DEFAULT_SERVER");
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    bool Ready() const { return m_ready; }

private:
    std::string m_name;
    pid_t m_pid = -1;
    bool m_ready = false;
};
