// A fresh Firebird database on the test server that scripts/services/firebird
// started (its export lines give ATV_FB_PORT, ATV_FB_DIR, ATV_FB_PASSWORD).
// Without those variables, or with the server down, creating one throws, so
// the test fails rather than skipping.
#pragma once

#include <string>
#include <vector>

class TDatabase;

struct FirebirdTestDatabase {
    std::string serverName; // "127.0.0.1/PORT:/dir/file.fdb", the SERVER NAME parameter
    std::string user;       // SYSDBA
    std::string password;
    std::string file; // the database file on the server
};

FirebirdTestDatabase CreateFirebirdTestDatabase();

// The parameter lines FormCreate gives a connection to that database.
std::vector<std::string> FirebirdParams(const FirebirdTestDatabase& database);

// Sets the connection up as FormCreate does for "Interbase" (alias "Vestra"
// and the three parameter lines) without connecting it.
void SetUpFirebirdConnection(TDatabase& connection, const FirebirdTestDatabase& database);
