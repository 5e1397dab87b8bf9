// cx_fakecloud: the loopback test service with its state, for a person.
//
//   cx_fakecloud [--account NAME] [--password TEXT] [--user NAME]... [--page N]
//
// Prints the two environment settings that point Cantorix at it, then serves
// until its input ends (Ctrl+D) or it gets SIGINT/SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "users/tests/fakecloud.h"
#include "users/tests/fakecloudstate.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

int Usage()
{
    std::fprintf(stderr, "usage: cx_fakecloud [--account NAME] [--password TEXT] [--user NAME]... [--page N]\n");
    return 2;
}

}   // namespace

int main(int argc, char** argv)
{
    FakeCloud::tCloudState state;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--account")
            state.account = value;
        else if (option == "--password")
            state.password = value;
        else if (option == "--user")
            state.AddUser(value);
        else if (option == "--page")
            state.pageSize = std::max(1, std::atoi(value.c_str()));
        else
            return Usage();
    }
    FakeCloud::tCertificates certificates;
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    service.SetHandler(state.Handler());
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::printf("export CANTORIX_CLOUD_URL=%s\nexport CANTORIX_CA_FILE=%s\n", service.Url().c_str(),
                certificates.caFile.c_str());
    std::printf("# account \"%s\", password \"%s\"; Ctrl+D ends\n", state.account.c_str(), state.password.c_str());
    std::fflush(stdout);
    char buffer[256];
    while (!g_stop) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 200) > 0 && ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            break;
    }
    std::printf("%d requests served\n", service.Requests());
    return 0;
}
