// Plays an NMEA capture on a pseudo-terminal the way a GPS receiver sends
// it: one GGA + RMC pair per second, the file over and over. The slave's
// path goes to standard output as the first line, so a script can point
// the shell's GPS port at it.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool isFixSentence(const std::string &line, const char *type)
{
    // "$GPGGA", "$GNRMC" …: talker of two letters, then the type.
    return line.size() > 6 && line[0] == '$' && line.compare(3, 3, type) == 0;
}

// Whole lines; a reader that is not there yet (or gone) must not stop the
// replay, so a full buffer drops the rest of that second.
void writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.nmea\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nmeareplay: cannot read %s\n", argv[1]);
        return 1;
    }
    // Seconds of sentences: a new second starts with each GGA.
    std::vector<std::string> seconds;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (seconds.empty() || isFixSentence(line, "GGA"))
            seconds.emplace_back();
        seconds.back() += line + "\r\n";
    }
    if (seconds.empty()) {
        std::fprintf(stderr, "nmeareplay: %s holds no sentences\n", argv[1]);
        return 1;
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "nmeareplay: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char *slave = ptsname(master);
    if (!slave) {
        std::fprintf(stderr, "nmeareplay: no pseudo-terminal name: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%s\n", slave);
    std::fflush(stdout);
    std::signal(SIGPIPE, SIG_IGN);

    // The line stays raw (no echo, no CR translation) and up between the
    // shell's reopenings: we hold a slave end of our own, never reading it.
    const int keepOpen = ::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios raw{};
    if (keepOpen >= 0 && tcgetattr(keepOpen, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(keepOpen, TCSANOW, &raw);
    }

    auto next = std::chrono::steady_clock::now();
    for (size_t i = 0;; i = (i + 1) % seconds.size()) {
        writeAll(master, seconds[i]);
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next);
    }
}
