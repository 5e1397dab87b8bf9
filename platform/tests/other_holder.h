#pragma once

// Another copy of the program, for tests of file locks: a child process that
// holds a file with every other opener denied until Release.

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"

class OtherHolder {
public:
    explicit OtherHolder(const std::string& path)
    {
        int toChild[2];
        int toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(toChild[1]);
            close(toParent[0]);
            const Files::OpenResult held = Files::Open(path, Files::Access::ReadWrite, Files::Deny::All, Files::Create::No);
            char c = held.fd >= 0 ? 'h' : 'f';
            (void)!write(toParent[1], &c, 1);
            (void)!read(toChild[0], &c, 1);   // wait for "release"
            if (held.fd >= 0)
                close(held.fd);
            c = 'r';
            (void)!write(toParent[1], &c, 1);
            _exit(0);
        }
        close(toChild[0]);
        close(toParent[1]);
        m_toChild = toChild[1];
        m_fromChild = toParent[0];
        char c = 0;
        m_holding = read(m_fromChild, &c, 1) == 1 && c == 'h';
    }
    ~OtherHolder()
    {
        Release();
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    bool Holding() const { return m_holding; }
    // Returns once the child has closed the file.
    void Release()
    {
        if (!m_holding)
            return;
        char c = 'x';
        (void)!write(m_toChild, &c, 1);
        (void)!read(m_fromChild, &c, 1);
        close(m_toChild);
        close(m_fromChild);
        m_holding = false;
    }

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    bool m_holding = false;
};
