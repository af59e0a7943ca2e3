#include "TestPostgres.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace halvory::server::test {
namespace {

std::string ReadAddress(const std::string& state) {
    std::ifstream in(state);
    std::string address;
    std::getline(in, address);
    return address;
}

// Started when ctest did not start one; stopped when the program ends.
class OwnPostgres {
public:
    OwnPostgres() {
        state_ = "/tmp/halvory-test-postgres-" + std::to_string(getpid()) + ".state";
        const std::string command = std::string(HALVORY_TEST_POSTGRES_SCRIPT) + " start " + state_;
        if (std::system(command.c_str()) == 0)
            address_ = ReadAddress(state_);
    }
    ~OwnPostgres() {
        const std::string command = std::string(HALVORY_TEST_POSTGRES_SCRIPT) + " stop " + state_;
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    const std::string& address() const { return address_; }

private:
    std::string state_, address_;
};

}  // namespace

const std::string& PostgresAddress() {
    static const std::string address = [] {
        if (const char* state = std::getenv("HALVORY_TEST_POSTGRES"); state && *state)
            return ReadAddress(state);
        static OwnPostgres own;
        return own.address();
    }();
    if (address.empty())
        throw std::runtime_error("the tests' PostgreSQL did not start (see tests/server/postgres.sh)");
    return address;
}

std::string FreshPostgres() {
    static std::atomic<int> next{0};
    const std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(next++);
    PGconn* conn = PQconnectdb(PostgresAddress().c_str());
    const bool connected = PQstatus(conn) == CONNECTION_OK;
    std::string why = PQerrorMessage(conn);
    if (connected) {
        PGresult* result = PQexec(conn, ("CREATE SCHEMA " + schema).c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            why = PQerrorMessage(conn);
        else
            why.clear();
        PQclear(result);
    }
    PQfinish(conn);
    if (!why.empty())
        throw std::runtime_error("cannot make a schema in the tests' PostgreSQL: " + why);
    return PostgresAddress() + "?options=-csearch_path%3D" + schema;
}

std::string FreshDatabase(const std::string& kind, const std::string& file) {
    return kind == "postgresql" ? FreshPostgres() : file;
}

}  // namespace halvory::server::test
