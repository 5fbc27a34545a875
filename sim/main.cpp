// kavex-sim: a local Kavex server and HTTP proxy for trying and testing Kavex Client.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/SimOptions.h"
#include "sim/SimServer.h"

// Reads the options, opens the ports and serves until SIGTERM or SIGINT. The signal handler writes
// a byte to this pipe, whose read end Run watches. Exit codes are 2 for bad options, 1 for failed
// setup and 0 otherwise.
static int g_stopPipe[2] = {-1, -1};

static void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_stopPipe[1], &byte, 1);
}

int main(int argc, char** argv) {
    const CSimOptionsResult parsed =
        ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.bOk) {
        std::fprintf(stderr, "kavex-sim: %s\n", parsed.strError.c_str());
        return 2;
    }
    if (parsed.bHelp) {
        std::fputs(SimHelpText().c_str(), stdout);
        return 0;
    }

    // Made before the handlers are installed, as they write to it. Non-blocking, so a full pipe
    // cannot hang the handler.
    if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("kavex-sim: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a closed connection then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    CSimServer server(parsed.options);
    std::string error;
    if (!server.Listen(error)) {
        std::fprintf(stderr, "kavex-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.ListenLine().c_str());
    // Run blocks, so a line left buffered for a piped stdout would not reach its reader.
    std::fflush(stdout);
    server.Run(g_stopPipe[0]);
    return 0;
}
