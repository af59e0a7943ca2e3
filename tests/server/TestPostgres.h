#pragma once

#include <string>

namespace halvory::server::test {

// The tests' PostgreSQL: the one ctest started for every server test (its address in the file
// HALVORY_TEST_POSTGRES names), or else one started for this program alone and stopped at its
// end. A test that cannot reach it fails: it never skips.
const std::string& PostgresAddress();

// A schema of its own in that PostgreSQL, empty: the address of a database no other test sees.
std::string FreshPostgres();

// A fresh database of `kind` ("sqlite" or "postgresql"), with `file` naming the SQLite one.
std::string FreshDatabase(const std::string& kind, const std::string& file);

}  // namespace halvory::server::test
