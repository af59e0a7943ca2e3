// The real halvory-server program: what a public server meets from outside.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ReportServer.h"
#include "ServerProgram.h"
#include "TestPostgres.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace halvory::server {
namespace {

using test::ServerProgram;

const char* kForm = "application/x-www-form-urlencoded";

// The id must come first and stay free of '&': StoredLoginIds and the PostgreSQL check cut it out
// of the stored fields by position.
std::string Login(const std::string& id) {
    return "store_id=" + id + "&store_name=Ann&version=0.1.0&minutes=12";
}

// A plain TCP connection, for what an HTTP library would never send.
class Raw {
public:
    // On loopback the connect succeeds as soon as the kernel has queued the connection, which can
    // be before the server accepts it.
    explicit Raw(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Only a guard against a hang: every test waits for an answer or a close.
        timeval guard{120, 0};
        // When the guard runs out, recv returns -1 and ReadToClose hands back what it has, so the
        // test fails on its expectation.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    }
    ~Raw() { ::close(fd_); }
    // Each descriptor has one owner, so it is closed once, and destroying a Raw is how a test
    // hangs up on the server.
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    bool connected() const { return connected_; }
    // False once the server no longer takes what is sent.
    bool Send(const std::string& data) {
        // send may take only part of the data, so the loop goes on from the first byte not yet
        // taken.
        std::size_t at = 0;
        while (at < data.size()) {
            // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise
            // SIGPIPE and end the whole test program.
            const ssize_t n = ::send(fd_, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Whether the server has sent something (or closed) already.
    bool Answered() {
        // The zero timeout makes this a peek that returns at once. It takes no bytes, so a later
        // ReadToClose still gets the whole answer.
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    // Everything the server sends until it closes.
    std::string ReadToClose() {
        // A close gives 0, a reset or the guard gives -1, and both end the loop with the text so
        // far. Call it only where the server is expected to close, or it waits for the guard.
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Reads the peak resident size from Linux's process status, so the process must still be running.
// "VmHWM:" is 6 characters long and atoll skips the blanks after it: a line "VmHWM:   5120 kB"
// gives 5120.
int64_t PeakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::atoll(line.c_str() + 6);
    }
    return -1;
}

// Every test gets a fixture, and so a folder, of its own. The servers are locals of the test body,
// so their processes have ended before `dir` is destroyed.
class ProgramTest : public ::testing::Test {
protected:
    // A server on a free port with its own SQLite file, and no rate limit unless `args` sets one.
    std::unique_ptr<ServerProgram> Launch(std::vector<std::string> args, int* port,
                                          const std::string& db = "") {
        // Port 0 lets the system pick a free port, which WaitForPort then reads from the server's
        // output.
        args.insert(args.begin(),
                    {"--port", "0", "--db", db.empty() ? (dir / "server.sqlite").string() : db});
        // The match is on a whole argument, so a test has to pass "--rate" and its value as two
        // separate strings.
        if (std::find(args.begin(), args.end(), "--rate") == args.end())
            args.insert(args.end(), {"--rate", "0"});
        auto program = std::make_unique<ServerProgram>(dir.Path().string(), args);
        *port = program->WaitForPort();
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
        // start the test goes on with port 0.
        EXPECT_GT(*port, 0) << program->Errors();
        return program;
    }

    halvory::test::TempDir dir;
};

// 2,000,000 header lines on each of four connections: each is cut off with 431 after a few
// kilobytes, and the server never holds more than a little of it.
TEST_F(ProgramTest, HeaderFloodsAreRefusedBeforeTheyAreKept) {
    int port = 0;
    auto server = Launch({}, &port);
    // Sized before the threads start: each thread writes only its own slot, so no lock is needed.
    std::vector<std::string> answers(4);
    std::vector<std::thread> flooders;
    for (int t = 0; t < 4; ++t) {
        flooders.emplace_back([&, t] {
            Raw raw(port);
            std::string lines;
            // A line takes 23 to 25 bytes, so the full flood would be about 50 MB on a connection
            // and 200 MB on all four, well over the memory limit checked below.
            for (int i = 0; i < 1000; ++i)
                lines += "X-Flood-" + std::to_string(i) + ": 0123456789\r\n";
            bool open = raw.Send("POST /halvory/report/login HTTP/1.1\r\nHost: x\r\n");
            // The blank line that ends a head is never sent, so the server has to answer while the
            // head is still unfinished.
            for (int sent = 0; open && sent < 2'000'000 && !raw.Answered(); sent += 1000)
                open = raw.Send(lines);
            answers[t] = raw.ReadToClose();
        });
    }
    for (std::thread& flooder : flooders)
        flooder.join();
    for (const std::string& answer : answers)
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 431")) << answer.substr(0, 200);
    EXPECT_LT(PeakMemoryKb(server->pid()), 64 * 1024);

    // Too many short lines, and one line too long, are refused the same way.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {[] {
             std::string head = "POST /halvory/report/login HTTP/1.1\r\n";
             // All 65 lines together stay under 700 bytes, so it is their number that is refused
             // here; the next case is refused for its length.
             for (int i = 0; i < 65; ++i)
                 head += "X-" + std::to_string(i) + ": 1\r\n";
             return head + "\r\n";
         }(),
         "431"},
        {"POST /halvory/report/login HTTP/1.1\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", "431"},
        {"POST /halvory/report/login HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "413"},
        {"POST /halvory/report/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "411"},
        {"POST /halvory/report/login HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nabcd", "400"},
        {"BROKEN\r\n\r\n", "400"},
    };
    for (const auto& [request, status] : cases) {
        Raw raw(port);
        // The result of Send is ignored because the server may answer and close before it has
        // taken the whole request.
        raw.Send(request);
        EXPECT_TRUE(raw.ReadToClose().starts_with("HTTP/1.1 " + status)) << request.substr(0, 80);
    }
    httplib::Client client("127.0.0.1", port);
    EXPECT_EQ(client.Post("/halvory/report/login", Login("after"), kForm)->status, 200);
}

// Two hundred clients trickling their headers hold no one up, and each is cut off by the
// request's deadline however often it sends a byte.
TEST_F(ProgramTest, SlowClientsWaitAloneAndAreCutOffByTheRequestDeadline) {
    int port = 0;
    // All clients come from one address, so the limit per address must exceed 200. The hour-long
    // timeout keeps the server from cutting them off while the real request is answered.
    auto patient = Launch({"--connections-per-address", "1000", "--request-timeout", "3600"}, &port);
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(slow.back()->Send("POST /halvory/report/login HTTP/1.1\r\nX"));
    }
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Post("/halvory/report/login", Login("real"), kForm);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Answered also counts a close, so a sum of 0 means that all 200 were still waiting when the
    // real client had its answer.
    int answeredSlow = 0;
    for (auto& raw : slow)
        answeredSlow += raw->Answered();
    EXPECT_EQ(answeredSlow, 0);

    int strictPort = 0;
    auto strict = Launch({"--request-timeout", "1"}, &strictPort);
    Raw trickle(strictPort);
    // At one byte every 50 ms this would take over 80 minutes. Within the one-second deadline only
    // some 20 bytes go out, far too few for a size limit, so the status must be 408 and not 431.
    const std::string request = "POST /halvory/report/login HTTP/1.1\r\nX-Slow: " + std::string(100000, 'a');
    std::size_t sent = 0;
    while (!trickle.Answered() && sent < request.size() && trickle.Send(request.substr(sent++, 1)))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(trickle.ReadToClose().starts_with("HTTP/1.1 408"));
}

TEST_F(ProgramTest, ConnectionsPerAddressAreBounded) {
    int port = 0;
    auto server = Launch({"--connections-per-address", "4"}, &port);
    std::vector<std::unique_ptr<Raw>> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(std::make_unique<Raw>(port));
    // The server has taken the four once a request on one of them is answered.
    ASSERT_TRUE(held[0]->Send("POST /x HTTP/1.1\r\nContent-Length: 0\r\n\r\n"));
    // Any status will do, since only the fact of an answer counts. The connection has to stay open
    // afterwards, because it is still one of the four.
    while (!held[0]->Answered())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Raw fifth(port);
    EXPECT_TRUE(fifth.ReadToClose().starts_with("HTTP/1.1 503")) << "a fifth connection was let in";
    // Destroying the last Raw closes its socket, which frees one of the four places.
    held.pop_back();
    // Once the server has seen the close, a new connection is let in again.
    while (true) {
        httplib::Client client("127.0.0.1", port);
        auto answer = client.Post("/halvory/report/login", Login("again"), kForm);
        if (answer && answer->status == 200)
            break;
        // Until the close is noticed, the new connection is refused with 503, or dropped before
        // the client can read an answer. Any other status is a failure.
        ASSERT_TRUE(!answer || answer->status == 503);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(ProgramTest, ASecondServerOnABusyPortFailsClearly) {
    int port = 0;
    auto first = Launch({}, &port);
    // Started without Launch, which would ask for a free port and expect one back. The second
    // database file leaves the port as the only thing the two servers compete for.
    ServerProgram second(dir.Path().string(),
                         {"--port", std::to_string(port), "--db", (dir / "second.sqlite").string()});
    // Wait gives 128 or more for a process ended by a signal, so 1 means the server gave up by
    // itself.
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.Errors().find("already in use"), std::string::npos) << second.Errors();
    httplib::Client client("127.0.0.1", port);
    EXPECT_EQ(client.Post("/halvory/report/login", Login("first"), kForm)->status, 200);
}

// A burst of connections while the server is not accepting: the kernel takes them all.
TEST_F(ProgramTest, TheListenQueueTakesABurst) {
    int port = 0;
    auto server = Launch({"--connections-per-address", "1000"}, &port);
    // A stopped process cannot call accept, but the kernel still completes handshakes for its
    // listening socket until the queue is full. Linux caps that queue at net.core.somaxconn, so
    // the test needs a system value that leaves room for 512.
    server->Kill(SIGSTOP);
    std::vector<int> sockets;
    std::vector<pollfd> waits;
    for (int i = 0; i < 512; ++i) {
        // Non-blocking, so that connect returns at once and all 512 attempts are under way
        // together. A blocking connect would hang at the first one that found the queue full.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        sockets.push_back(fd);
        waits.push_back({fd, POLLOUT, 0});
    }
    std::size_t connected = 0;
    for (pollfd& wait : waits) {
        // A long guard only: a connection beyond a short queue would wait for SYN retries.
        if (::poll(&wait, 1, 60'000) == 1 && (wait.revents & POLLOUT)) {
            // A socket also becomes writable when its connect has failed; only SO_ERROR being 0
            // shows that it is connected.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(wait.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            connected += error == 0;
        }
    }
    // The server must run again before the last request, which a stopped process would never
    // answer.
    server->Kill(SIGCONT);
    EXPECT_EQ(connected, sockets.size());
    for (int fd : sockets)
        ::close(fd);
    httplib::Client client("127.0.0.1", port);
    EXPECT_EQ(client.Post("/halvory/report/login", Login("after"), kForm)->status, 200);
}

TEST_F(ProgramTest, TheDatabaseAndItsFolderAreTheOwnersOnly) {
    const std::string fresh = (dir / "made/for/it/server.sqlite").string();
    // The chmod after the open makes the mode exactly 0644, since the umask may have taken bits
    // away when the file was created.
    const std::string old = (dir / "old.sqlite").string();
    ::close(::open(old.c_str(), O_CREAT | O_WRONLY, 0644));
    ::chmod(old.c_str(), 0644);
    for (const std::string& db : {fresh, old}) {
        int port = 0;
        auto server = Launch({}, &port, db);
        httplib::Client client("127.0.0.1", port);
        // The login makes the server write, so the -wal and -shm files exist. They are checked
        // while it runs, because SQLite normally removes them when the last connection closes.
        ASSERT_EQ(client.Post("/halvory/report/login", Login("x"), kForm)->status, 200);
        for (const std::string& file : {db, db + "-wal", db + "-shm"}) {
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        }
    }
    // `fresh` lies three folders deep and none of them existed, so every level the server made is
    // checked and not just the innermost.
    for (const char* folder : {"made", "made/for", "made/for/it"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

// Reads the file through SQLite, so rows that are still only in the write-ahead log after a kill
// are found too. The set tells what is stored, and `counts` reveals an id stored twice.
std::set<std::string> StoredLoginIds(const std::string& db, std::map<std::string, int>* counts) {
    std::set<std::string> ids;
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT fields FROM reports WHERE kind = 'login'", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string fields = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // For "store_id=dev-3-17&store_name=Ann" the '&' is at 17, so 17 - 9 = 8 characters are
        // taken: "dev-3-17".
        const std::string id = fields.substr(9, fields.find('&') - 9);  // after "store_id="
        ids.insert(id);
        ++(*counts)[id];
    }
    sqlite3_finalize(stmt);
    std::string integrity;
    // A sound database gives the single row "ok". Otherwise the last problem reported is kept, and
    // if the query fails the string stays empty, so both fail the check.
    sqlite3_exec(
        raw, "PRAGMA integrity_check",
        [](void* into, int, char** values, char**) {
            *static_cast<std::string*>(into) = values[0];
            return 0;
        },
        &integrity, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(integrity, "ok");
    return ids;
}

// Killed in the middle of a stream of writes: every report it confirmed is in the database
// afterwards, once, and the database opens cleanly.
TEST_F(ProgramTest, AKillDuringWritesKeepsEveryConfirmedReport) {
    int port = 0;
    auto server = Launch({}, &port);
    std::mutex mutex;
    std::set<std::string> confirmed;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            for (int i = 0; i < 5000 && !stop; ++i) {
                // Sender and number make each id unique, so a count above 1 can only mean that one
                // report was stored twice.
                const std::string id = "dev-" + std::to_string(t) + "-" + std::to_string(i);
                httplib::Result answer = c.Post("/halvory/report/login", Login(id), kForm);
                // A report whose answer was lost in the kill may be stored or not. It is left out
                // of `confirmed`, and the check below runs only from confirmed to stored.
                if (answer && answer->status == 200) {
                    std::lock_guard lock(mutex);
                    confirmed.insert(id);
                }
            }
        });
    }
    while (true) {
        // The sleep comes before the lock is taken, so the senders can get at `confirmed` between
        // two looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(mutex);
        if (confirmed.size() >= 300)
            break;
    }
    // SIGKILL cannot be caught, so the server gets no chance to finish anything. The senders are
    // stopped only afterwards, so that writes are still under way when it strikes.
    server->Kill(SIGKILL);
    // Waits until the process is really gone, so that nothing else has the database open when it
    // is read.
    server->Wait();
    stop = true;
    for (std::thread& sender : senders)
        sender.join();

    std::map<std::string, int> counts;
    const std::set<std::string> stored = StoredLoginIds((dir / "server.sqlite").string(), &counts);
    for (const std::string& id : confirmed) {
        EXPECT_TRUE(stored.contains(id)) << id << " was confirmed but is not stored";
        EXPECT_EQ(counts[id], 1) << id;
    }
}

// Three servers on one PostgreSQL behind a proxy: one is killed and started again while reports
// go to all three; every confirmed report is stored once, and one address's allowance is one
// across the three.
TEST_F(ProgramTest, ThreeServersShareOnePostgresThroughAKill) {
    const std::string db = test::FreshPostgres();
    // With loopback named as the proxy, the senders can pose as many players through
    // X-Forwarded-For.
    std::vector<std::string> args = {"--rate", "1", "--trusted-proxy", "127.0.0.1"};
    std::vector<std::unique_ptr<ServerProgram>> servers(3);
    std::vector<int> ports(3);
    for (int s = 0; s < 3; ++s)
        servers[s] = Launch(args, &ports[s], db);

    std::mutex mutex;
    std::set<std::string> confirmed;
    std::vector<int> confirmedBy(3);
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 6; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                // Sender 4 goes to servers 1, 2, 0, 1 and so on. Each sender visits all three, so
                // while one is down the other two still get reports.
                const int s = (t + i) % 3;
                // Each report from an address of its own, as players are: none meets the allowance.
                const std::string id = "dev-" + std::to_string(t) + "-" + std::to_string(i);
                httplib::Client c("127.0.0.1", ports[s]);
                // The divisor 250 keeps both last parts below 256: i = 620 gives 2 and 120. The
                // third part would only leave its range at i = 64000.
                httplib::Headers headers = {{"X-Forwarded-For", "10." + std::to_string(t) + "." +
                                                                    std::to_string(i / 250) + "." +
                                                                    std::to_string(i % 250)}};
                httplib::Result answer = c.Post("/halvory/report/login", headers, Login(id), kForm);
                if (answer && answer->status == 200) {
                    std::lock_guard lock(mutex);
                    confirmed.insert(id);
                    ++confirmedBy[s];
                }
            }
        });
    }
    // `done` runs with the mutex held, so it may read the shared counts but must not lock again.
    // There is no time limit: the condition has to come true.
    auto waitFor = [&](auto done) {
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard lock(mutex);
            if (done())
                return;
        }
    };
    waitFor([&] { return confirmed.size() >= 300; });
    servers[1]->Kill(SIGKILL);
    servers[1]->Wait();
    int before = 0;
    {
        std::lock_guard lock(mutex);
        // Taken after the old process has ended, so getting 100 more needs answers from the new
        // one.
        before = confirmedBy[1];
    }
    // The same port again, as a proxy would expect.
    servers[1] = std::make_unique<ServerProgram>(
        dir.Path().string(), std::vector<std::string>{"--port", std::to_string(ports[1]), "--db", db,
                                                      "--rate", "1", "--trusted-proxy", "127.0.0.1"});
    // Launch always asks for port 0, so the restart builds its arguments itself, and the same port
    // must come back because the senders still use it.
    ASSERT_EQ(servers[1]->WaitForPort(), ports[1]) << servers[1]->Errors();
    waitFor([&] { return confirmedBy[1] >= before + 100; });
    stop = true;
    for (std::thread& sender : senders)
        sender.join();

    // One address, spread over the three: a burst of 30 is all it gets (1 a minute after that).
    const auto start = std::chrono::steady_clock::now();
    // The 60 requests go round the servers, 20 to each. With an allowance of its own, each server
    // would let its 20 through and none would be refused.
    int allowed = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        httplib::Client c("127.0.0.1", ports[i % 3]);
        auto answer = c.Post("/halvory/report/login", {{"X-Forwarded-For", "192.0.2.7"}},
                             Login("same-" + std::to_string(i)), kForm);
        ASSERT_TRUE(answer);
        allowed += answer->status == 200;
        refused += answer->status == 429;
    }
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
    EXPECT_GE(allowed, 30);
    // The allowance refills while the loop runs, so a slow run may pass more: 2.4 minutes give a
    // limit of 30 + 1 + 2 = 33.
    EXPECT_LE(allowed, 30 + 1 + static_cast<int>(minutes));
    // Together the two counts must make up all 60, so any status other than 200 or 429 fails the
    // test.
    EXPECT_EQ(allowed + refused, 60);

    std::map<std::string, int> counts;
    PGconn* conn = PQconnectdb(db.c_str());
    PGresult* rows = PQexec(conn, "SELECT fields FROM reports WHERE kind = 'login'");
    for (int row = 0; row < PQntuples(rows); ++row) {
        const std::string fields = PQgetvalue(rows, row, 0);
        // Copied into a string first, because the text belongs to `rows` and is gone after
        // PQclear. A failed query has no rows, so every confirmed id would be reported as not
        // stored.
        ++counts[fields.substr(9, fields.find('&') - 9)];
    }
    PQclear(rows);
    PQfinish(conn);
    // The senders have been joined, so `confirmed` needs no lock here. An id missing from the
    // table reads as 0.
    for (const std::string& id : confirmed)
        EXPECT_EQ(counts[id], 1) << id << " was confirmed "
                                 << (counts[id] ? "but stored twice" : "but is not stored");
}

}  // namespace
}  // namespace halvory::server
