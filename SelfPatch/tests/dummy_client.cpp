// Stands in for the client in the updater's tests: copied into a test's
// program folder as "LUMO", it writes "started-<pid>" beside itself, then
// waits (two minutes at most) until it is stopped. With "--ignore-term" it
// ignores SIGTERM, like a client that does not quit when asked.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0)
        std::signal(SIGTERM, SIG_IGN);
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0) {
        std::string folder(path, size_t(length));
        folder = folder.substr(0, folder.rfind('/'));
        const std::string marker = folder + "/started-" + std::to_string(::getpid());
        if (FILE *file = std::fopen(marker.c_str(), "w"))
            std::fclose(file);
    }
    for (int i = 0; i < 1200; ++i)
        ::usleep(100 * 1000);
    return 0;
}
