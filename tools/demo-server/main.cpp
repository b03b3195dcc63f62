// A loopback game server for trying the client and for its integration tests.
// One thread, one poll() loop; every connection plays its own game.

#include "Game.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A client that stops reading must not grow us without bound.
constexpr std::size_t kMaxPendingOutput = 1024 * 1024;
// Connections beyond this number are still accepted, then closed at once, so they do not sit in
// the listen queue and wake poll() again and again.
constexpr std::size_t kMaxClients = 100;
constexpr std::size_t kReadChunk = 16 * 1024;

// Write end of the wake pipe. It is a global because a signal handler gets no context, and main()
// sets it before installing the handlers.
int g_wakeWrite = -1;

// Restricted to write(), which is async-signal-safe. The byte makes the read end readable, so
// poll() in serve() returns and the loop ends in normal code.
void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto ignored = write(g_wakeWrite, &byte, 1);
}

// Also sets close-on-exec. A false return leaves the descriptor open, so closing it is up to the
// caller.
bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

struct Options {
    // -1 means no port was given yet; 0 is a real request for a free port.
    int port = -1;
    std::string portFile;
    std::uint64_t seed = 42;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: demo-server [--port-file FILE] [--seed N] PORT\n"
                 "  Listens on 127.0.0.1:PORT. With PORT 0 a free port is chosen;\n"
                 "  --port-file writes it to FILE once the server is listening.\n");
}

// Succeeds only if the whole text is a number that fits the type: "80x", an empty text and an
// overflowing value all fail.
template <typename Number>
bool parseNumber(std::string_view text, Number &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// An option that comes last without its value falls through to the final else and is refused, as
// are a second port and a negative one.
std::optional<Options> parseArguments(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port-file" && i + 1 < argc) {
            options.portFile = argv[++i];
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!parseNumber(argv[++i], options.seed))
                return std::nullopt;
        } else if (options.port < 0 && !arg.empty() && arg[0] != '-') {
            if (!parseNumber(arg, options.port) || options.port > 65535)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (options.port < 0)
        return std::nullopt;
    return options;
}

// Written beside the target and renamed into place, so a script waiting for
// the file never reads it half written.
bool writePortFile(const std::string &path, int port)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << port << '\n';
        // Flushing here brings a failed write to light before the rename, and the inner scope
        // closes the file first.
        if (!file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Returns the listening socket, owned by the caller, or -1 with errno set. getsockname() reads the
// address back, so boundPort holds the port the system picked when 0 was asked for.
int listenOnLoopback(int port, int &boundPort)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    // Lets a restarted server bind its port while connections of the previous run linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0 || !setNonBlocking(fd) ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // close() may change errno, and main() prints the reason after this returns.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

// There is no destructor, so dropping a Client does not close its socket; serve() does that, once
// for each client.
struct Client {
    Client(int socket, std::uint64_t seed) : fd(socket), game(seed) {}

    int fd;
    demo::Game game;
    demo::LineReader reader;
    std::string output;
    bool closing = false; // send what is queued, then hang up
    bool dead = false;    // hang up now
};

// Text that would pass the limit is dropped whole and the client marked dead; the cap covers
// unsent bytes, not the total sent.
void queue(Client &client, std::string_view text)
{
    if (client.output.size() + text.size() > kMaxPendingOutput) {
        client.dead = true;
        return;
    }
    client.output += text;
}

// Reads once per poll() round. Anything beyond kReadChunk stays in the kernel, and poll() reports
// it again, so one busy client cannot hold up the others.
void receive(Client &client)
{
    char buffer[kReadChunk];
    const ssize_t count = recv(client.fd, buffer, sizeof buffer, 0);
    if (count < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            client.dead = true;
        return;
    }
    if (count == 0) {
        // The peer may only have shut its sending side; finish our answer.
        client.closing = true;
        return;
    }
    for (const std::string &line : client.reader.feed(std::string_view(buffer, static_cast<std::size_t>(count)))) {
        queue(client, client.game.handle(line));
        // Lines after the one that ended the game are discarded, while the farewell already queued
        // is still sent.
        if (client.game.over()) {
            client.closing = true;
            break;
        }
        if (client.dead)
            break;
    }
}

// Sends until the queue is empty or the kernel takes no more. The unsent rest stays in output,
// which makes serve() ask for POLLOUT.
void transmit(Client &client)
{
    while (!client.output.empty()) {
        const ssize_t sent = send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                client.dead = true;
            return;
        }
        client.output.erase(0, static_cast<std::size_t>(sent));
    }
}

// Relies on the listener being non-blocking: accept() failing is what ends the loop once the queue
// is drained.
void acceptAll(int listener, std::list<Client> &clients, std::uint64_t seed)
{
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        if (clients.size() >= kMaxClients || !setNonBlocking(fd)) {
            close(fd);
            continue;
        }
        // Each game starts from the same seed, so two connections sending the same commands see
        // the same game.
        Client &client = clients.emplace_back(fd, seed);
        queue(client, client.game.greeting());
        transmit(client);
    }
}

int serve(int listener, int wakeRead, std::uint64_t seed)
{
    // A list, because polledClients holds pointers into it while acceptAll() may append; a vector
    // could move its elements.
    std::list<Client> clients;
    std::vector<pollfd> polled;
    std::vector<Client *> polledClients;
    int status = 0;

    for (;;) {
        polled.clear();
        polledClients.clear();
        polled.push_back({wakeRead, POLLIN, 0});
        polled.push_back({listener, POLLIN, 0});
        for (Client &client : clients) {
            // A closing client is no longer polled for input: after end of file the socket stays
            // readable, and the loop would spin until the output was gone.
            short events = client.closing ? 0 : POLLIN;
            if (!client.output.empty())
                events |= POLLOUT;
            polled.push_back({client.fd, events, 0});
            polledClients.push_back(&client);
        }

        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("demo-server: poll");
            status = 1;
            break;
        }
        if (polled[0].revents != 0)
            break;
        if (polled[1].revents & POLLIN)
            acceptAll(listener, clients, seed);

        // Walks the clients that were polled, not the list, since those just accepted have no
        // entry yet. Entries 0 and 1 are the pipe and the listener, hence i + 2.
        for (std::size_t i = 0; i < polledClients.size(); ++i) {
            Client &client = *polledClients[i];
            const short revents = polled[i + 2].revents;
            if (revents & (POLLERR | POLLNVAL))
                client.dead = true;
            else if (revents & POLLIN)
                receive(client);
            else if (revents & POLLHUP)
                client.dead = true;
            // Tries to send straight away, so a reply need not wait for another poll() round.
            if (!client.dead && !client.output.empty())
                transmit(client);
        }

        // Runs after the loop above, as removing a client earlier would leave a dangling pointer
        // in polledClients.
        clients.remove_if([](const Client &client) {
            const bool finished = client.dead || (client.closing && client.output.empty());
            if (finished)
                close(client.fd);
            return finished;
        });
    }

    for (const Client &client : clients)
        close(client.fd);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parseArguments(argc, argv);
    if (!options) {
        usage();
        return 2;
    }

    int wake[2];
    // The write end must not block, or a full pipe would hang the signal handler.
    if (pipe(wake) != 0 || !setNonBlocking(wake[0]) || !setNonBlocking(wake[1])) {
        std::perror("demo-server: pipe");
        return 1;
    }
    g_wakeWrite = wake[1];

    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int port = 0;
    const int listener = listenOnLoopback(options->port, port);
    if (listener < 0) {
        std::fprintf(stderr, "demo-server: cannot listen on 127.0.0.1:%d: %s\n", options->port,
                     std::strerror(errno));
        return 1;
    }
    // Done only once the socket listens, so whoever sees the file can connect.
    if (!options->portFile.empty() && !writePortFile(options->portFile, port)) {
        std::fprintf(stderr, "demo-server: cannot write %s\n", options->portFile.c_str());
        close(listener);
        return 1;
    }
    std::printf("demo-server listening on 127.0.0.1:%d\n", port);
    // When stdout is a pipe or a file it is fully buffered, and a waiting script would not see the
    // line.
    std::fflush(stdout);

    const int status = serve(listener, wake[0], options->seed);
    close(listener);
    close(wake[0]);
    close(wake[1]);
    return status;
}
