// Reports per second the maker's server stores when each waits for the last: the request
// handling alone (form checks and one committed SQLite transaction each, through the writer),
// and whole HTTP requests from one keep-alive client. Many clients at once, where group commit
// pays, are bench_maker_server_load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ReportServer.h"
// Debian's cpp-httplib is compiled with OpenSSL support, which changes its types' layout.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

namespace {

using halvory::server::ReportServer;
using halvory::server::ServerOptions;

// The body is already percent-encoded, as in Level.cpp%3A12 for Level.cpp:12, and both benchmarks
// pass it on as it stands. The escape cut in two by the last line break is whole again once the
// compiler joins the literals.
const std::string kReport =
    "stream_name=&device=PC&device_id=bench-device&game_version=0.1.0&error_type=Error&"
    "error_message=NO%20ENCONTRAMOS%20EL%20NIVEL%2042&error_stack_trace=at%20Level.cpp%3A12&"
    "log_history=LOG%201%3A%20NO%20ENCONTRAMOS%20EL%20NIVEL%2042%20%7C%7C%7C%20LOG%200%3A%20start%20%7C%7C%"
    "7C%20";

// Call this before the server opens the file. SQLite's -wal and -shm companions go too, since a
// leftover log does not belong to the new database. Each benchmark passes its own name, so they
// share no file.
std::filesystem::path FreshDb(const char* name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "halvory-bench-server";
    std::filesystem::create_directories(dir);
    const std::filesystem::path db = dir / name;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(db.string() + suffix);
    return db;
}

void BM_HandleErrorReport(benchmark::State& state) {
    ServerOptions options;
    options.db = FreshDb("handle.sqlite");
    options.ratePerMinute = 0;
    ReportServer server(options);
    std::string error;
    if (!server.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        // A direct call with the client's address as an argument, so no socket or HTTP parsing is
        // timed.
        auto answer =
            server.Handle("/halvory/report/error", "application/x-www-form-urlencoded", kReport, "127.0.0.1");
        if (answer.status != 200)
            state.SkipWithError(answer.body.c_str());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleErrorReport)->UseRealTime();

void BM_HttpErrorReport(benchmark::State& state) {
    ServerOptions options;
    options.db = FreshDb("http.sqlite");
    options.port = 0;
    options.ratePerMinute = 0;
    ReportServer server(options);
    std::string error;
    if (!server.Open(&error) || !server.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto answer = client.Post("/halvory/report/error", kReport, "application/x-www-form-urlencoded");
        if (!answer || answer->status != 200)
            state.SkipWithError("the report was not stored");
    }
    state.SetItemsProcessed(state.iterations());
    server.Stop();
}
BENCHMARK(BM_HttpErrorReport)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
