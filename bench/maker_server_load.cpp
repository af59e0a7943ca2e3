// Confirmed reports a second through the real halvory-server program: N server processes, each
// pinned to a core of its own, on one SQLite file or one PostgreSQL, and C keep-alive
// connections (spread over the processes) that each send an error report, wait for its "Report
// stored" and send the next. Only answers after a commit count.
//
//   bench_maker_server_load [--processes N] [--connections C] [--seconds S] [--postgres]
//                           [--server BINARY [--plain]] [--server-cpus 2,3,4,5] [--client-cpus 1]
//
// --postgres starts a durable PostgreSQL of its own (tests/server/postgres.sh); without it the
// processes share one SQLite file. Each client CPU runs a client thread with its share of the
// connections (one client core tops out near 80,000 requests a second). The --server runs another build of
// the program (say, an older one;
// --plain gives it only the options every version knows).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A request's number goes between this head and the tail below, so id 7 reports
// device_id=bench-device-7. Both parts are already form-encoded and are sent as they stand.
const std::string kReportHead = "stream_name=&device=PC&device_id=bench-device-";
const std::string kReportTail =
    "&game_version=0.1.0&error_type=Error&"
    "error_message=NO%20ENCONTRAMOS%20EL%20NIVEL%2042&error_stack_trace=at%20Level.cpp%3A12&"
    "log_history=LOG%201%3A%20NO%20ENCONTRAMOS%20EL%20NIVEL%2042%20%7C%7C%7C%20LOG%200%3A%20start%20%7C%7C%"
    "7C%20";

// Splits at commas, so "2,3,4,5" gives four entries in that order. A piece that does not start
// with a number becomes CPU 0, as atoi returns 0 for it.
std::vector<int> ParseCpus(const std::string& list) {
    std::vector<int> cpus;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        cpus.push_back(std::atoi(item.c_str()));
    return cpus;
}

// Pid 0 means the calling thread. A client thread therefore pins itself alone, while a forked
// child that pins itself before exec hands the mask on to the server program and the threads it
// starts.
void Pin(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Forks a server on a port the system picks, then reads that port from the program's first output
// line. It returns once the port is known, so the caller can connect straight away; a child that
// ends first ends the whole run.
Server Launch(const std::string& binary, const std::string& db, int cpu, const std::string& out, bool plain) {
    Server server;
    server.pid = fork();
    // The child leaves through exec or _exit, never by returning: otherwise a second copy of the
    // benchmark would go on from here. _exit also skips the exit handlers and stdio buffers copied
    // from the parent. Either exit code shows up in the parent's waitpid below.
    if (server.pid == 0) {
        Pin(cpu);
        if (!std::freopen(out.c_str(), "w", stdout))
            _exit(126);
        // Every connection comes from 127.0.0.1 here.
        if (plain)
            execl(binary.c_str(), binary.c_str(), "--port", "0", "--rate", "0", "--db", db.c_str(),
                  static_cast<char*>(nullptr));
        else
            execl(binary.c_str(), binary.c_str(), "--port", "0", "--rate", "0", "--db", db.c_str(),
                  "--connections-per-address", "100000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Polls every 5 ms. Until the child has created and written the file, the line is empty and
    // nothing matches.
    while (server.port == 0) {
        std::ifstream in(out);
        std::string line;
        std::getline(in, line);
        const std::size_t at = line.find("127.0.0.1:");
        if (at != std::string::npos && line.find(" (database") != std::string::npos)
            server.port = std::atoi(line.c_str() + at + 10);
        // With WNOHANG this returns the pid once the child has ended and 0 while it runs, so the
        // loop does not wait for ever on a server that failed to start.
        if (waitpid(server.pid, nullptr, WNOHANG) == server.pid) {
            std::fprintf(stderr, "the server did not start: %s\n", line.c_str());
            std::exit(1);
        }
        usleep(5000);
    }
    return server;
}

// One connection. `in` keeps bytes received but not yet consumed, since an answer can arrive in
// pieces.
struct Client {
    int fd = -1;
    std::string in;
    long long sent = 0;
};

// Content-Length is taken from the finished text because the id's digits change its size.
std::string Request(int id) {
    const std::string text = kReportHead + std::to_string(id) + kReportTail;
    return "POST /halvory/report/error HTTP/1.1\r\nHost: bench\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(text.size()) + "\r\n\r\n" + text;
}

}  // namespace

int main(int argc, char** argv) {
    int processes = 1, connections = 64, seconds = 10;
    bool postgres = false, plain = false;
    std::string binary = HALVORY_SERVER_BINARY;
    std::vector<int> serverCpus = {2, 3, 4, 5}, clientCpus = {1};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i past the value, so the option loop does not read it as an option.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (arg == "--processes")
            processes = std::atoi(next().c_str());
        else if (arg == "--connections")
            connections = std::atoi(next().c_str());
        else if (arg == "--seconds")
            seconds = std::atoi(next().c_str());
        else if (arg == "--postgres")
            postgres = true;
        else if (arg == "--server")
            binary = next();
        else if (arg == "--plain")
            plain = true;
        else if (arg == "--server-cpus")
            serverCpus = ParseCpus(next());
        else if (arg == "--client-cpus")
            clientCpus = ParseCpus(next());
        else {
            std::fprintf(stderr,
                         "unknown option %s (see the comment at the top of bench/maker_server_load.cpp)\n",
                         arg.c_str());
            return 2;
        }
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "halvory-bench-load";
    // Removes the last run's database and output files; an old output file could otherwise give
    // Launch a stale port.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string state = (dir / "postgres.state").string();
    std::string db = (dir / "server.sqlite").string();
    if (postgres) {
        const std::string command = std::string(HALVORY_POSTGRES_SCRIPT) + " start " + state + " durable";
        if (std::system(command.c_str()) != 0)
            return 1;
        // The script leaves the database's address in the first line of the state file; it takes
        // the place of the SQLite path given to each server.
        std::ifstream in(state);
        std::getline(in, db);
    }

    std::vector<Server> servers;
    // The CPUs are reused in turn when there are more processes than CPUs: with the default four,
    // process 4 shares CPU 2 with process 0.
    for (int p = 0; p < processes; ++p)
        servers.push_back(Launch(binary, db, serverCpus[static_cast<std::size_t>(p) % serverCpus.size()],
                                 (dir / ("out-" + std::to_string(p) + ".txt")).string(), plain));
    struct Totals {
        long long confirmed = 0, failed = 0, reconnects = 0;
    };
    // Each thread writes its own element and the sum is taken after the joins, so no lock is
    // needed.
    std::vector<Totals> totals(clientCpus.size());
    using Clock = std::chrono::steady_clock;
    // Both times are fixed before the threads start, so all of them count over the same span,
    // after two seconds of warm-up.
    const auto warm = Clock::now() + std::chrono::seconds(2);
    const auto end = warm + std::chrono::seconds(seconds);
    // One client thread per CPU given, each with its share of the connections.
    auto drive = [&](std::size_t thread) {
        Pin(clientCpus[thread]);
        const int epoll = epoll_create1(0);
        std::vector<Client> clients;
        // Deals connections out in turn: 5 connections on 2 threads give thread 0 numbers 0, 2 and
        // 4, and thread 1 numbers 1 and 3. The list must be complete before connecting, as epoll
        // refers to clients by index.
        for (int c = static_cast<int>(thread); c < connections; c += static_cast<int>(clientCpus.size()))
            clients.push_back(Client{});
        // Spaces the threads' ids 16,777,216 apart, so device ids differ between threads until one
        // has sent that many requests.
        int nextId = static_cast<int>(thread) << 24;
        // A server may close a kept-alive connection (an older one did after five requests): the
        // client connects again.
        auto connect = [&](std::size_t c) {
            Client& client = clients[c];
            // Part of an answer left from the old connection would be read as the start of the new
            // one's.
            client.in.clear();
            client.fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            // Rebuilds the connection's overall number and spreads those over the servers: with 2
            // threads and 4 servers, client 2 of thread 1 is number 5 and goes to server 1. A
            // reconnect reaches the same server.
            address.sin_port =
                htons(static_cast<uint16_t>(servers[(c * clientCpus.size() + thread) % servers.size()].port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                std::perror("connect");
                std::exit(1);
            }
            const int yes = 1;
            setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = c;
            epoll_ctl(epoll, EPOLL_CTL_ADD, client.fd, &event);
        };
        // MSG_NOSIGNAL keeps a connection closed by the server from killing the benchmark with
        // SIGPIPE; the receive below notices the close and connects again.
        auto send = [&](Client& client) {
            const std::string request = Request(nextId++);
            [[maybe_unused]] const ssize_t n =
                ::send(client.fd, request.data(), request.size(), MSG_NOSIGNAL);
        };
        // Puts one request in flight per connection. From here each complete answer triggers the
        // next, which keeps it at one.
        for (std::size_t c = 0; c < clients.size(); ++c) {
            connect(c);
            send(clients[c]);
        }
        Totals& total = totals[thread];
        bool counting = false;
        epoll_event events[256];
        char buffer[16384];
        while (true) {
            const auto now = Clock::now();
            // Drops what was counted during the warm-up, reconnects and failures included.
            if (!counting && now >= warm) {
                counting = true;
                total = Totals{};
            }
            if (now >= end)
                break;
            // The 100 ms limit lets the loop check the end time even when no answer arrives.
            const int n = epoll_wait(epoll, events, 256, 100);
            for (int i = 0; i < n; ++i) {
                Client& client = clients[events[i].data.u64];
                const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    ::close(client.fd);
                    // The request in flight is counted neither as confirmed nor as failed; a new
                    // one with a new id replaces it. Closing the descriptor has already taken it
                    // out of the epoll set.
                    ++total.reconnects;
                    connect(events[i].data.u64);
                    send(client);
                    continue;
                }
                client.in.append(buffer, static_cast<std::size_t>(got));
                // Takes out each complete answer. For "HTTP/1.1 200 OK", "Content-Length: 13" and
                // a 13-byte body, the blank line is found at 35, so 35 + 4 + 13 = 52 bytes must be
                // there; with fewer, the rest is awaited.
                while (true) {
                    const std::size_t head = client.in.find("\r\n\r\n");
                    if (head == std::string::npos)
                        break;
                    const std::size_t length = client.in.find("Content-Length: ");
                    const std::size_t bodyLength = std::strtoul(client.in.c_str() + length + 16, nullptr, 10);
                    if (client.in.size() < head + 4 + bodyLength)
                        break;
                    (client.in.starts_with("HTTP/1.1 200") ? total.confirmed : total.failed)++;
                    client.in.erase(0, head + 4 + bodyLength);
                    send(client);
                }
            }
        }
        for (Client& client : clients)
            ::close(client.fd);
        ::close(epoll);
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < clientCpus.size(); ++t)
        threads.emplace_back(drive, t);
    for (std::thread& thread : threads)
        thread.join();
    long long confirmed = 0, failed = 0, reconnects = 0;
    for (const Totals& total : totals) {
        confirmed += total.confirmed;
        failed += total.failed;
        reconnects += total.reconnects;
    }
    // Waits for each server to end before PostgreSQL is stopped and the directory with the SQLite
    // file is removed.
    for (const Server& server : servers) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
    }
    if (postgres) {
        const std::string command = std::string(HALVORY_POSTGRES_SCRIPT) + " stop " + state;
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    std::printf("%s, %d process%s, %d connections: %.0f confirmed reports/s (%lld failed, %lld reconnects)\n",
                postgres ? "PostgreSQL" : "SQLite", processes, processes == 1 ? "" : "es", connections,
                static_cast<double>(confirmed) / seconds, failed, reconnects);
    std::filesystem::remove_all(dir);
    // One answer other than 200 in the measured span makes the run fail; reconnects do not.
    return failed == 0 ? 0 : 1;
}
