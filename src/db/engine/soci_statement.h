// SOCI statements whose end never raises. SOCI frees a statement's handle in
// its destructor and raises when the library refuses, which a lost
// connection makes every library do; raised inside a destructor (during the
// unwinding of the very error that told of the loss, as often as not) that
// ends the program on the spot. So a statement is freed before it is
// destroyed, and one whose handle cannot be freed is left as it is: its
// handle died with the connection. The same holds for SOCI's one-statement
// form (session << text), which runs the statement inside a destructor: it
// is not used.
#pragma once

#include <memory>
#include <soci/soci.h>
#include <string>

struct StatementEnd {
    void operator()(soci::statement* statement) const noexcept;
};
using SociStatement = std::unique_ptr<soci::statement, StatementEnd>;

// A statement of the session with nothing bound yet: the caller exchanges
// what it binds, then prepares it.
SociStatement NewStatement(soci::session& session);

// Prepares and defines a statement whose binds are exchanged.
void Prepare(soci::statement& statement, const std::string& sql);

// Runs a statement that returns no rows.
void RunOnce(soci::session& session, const std::string& sql);

// Closes the session when its connection is alive (as is_connected, asked
// beforehand, said), and otherwise leaves it open for the same reason as a
// statement: closing commits or detaches, and a backend raises from its
// destructor when that fails.
void EndSession(std::unique_ptr<soci::session>& session, bool alive) noexcept;
