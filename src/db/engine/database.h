// The connection to a database (the window's Database1) and the engine's
// default session. A connection is set up the way the application's desktop
// engine is: a driver name or an alias name, and parameter lines NAME=value.
// The driver behind it follows from what is set, never from the alias's
// text (a data source may be called anything, "Vestra" included):
//   DriverName "STANDARD"           local tables: the Paradox tables of the
//                                   PATH folder, through a working copy
//                                   (standard_driver.h)
//   an alias of TAliasDriver::Firebird
//                                   a Firebird server: SERVER NAME is the
//                                   database string host[/port]:path, USER NAME
//                                   and password the log-in
//   an alias of TAliasDriver::Odbc  the ODBC data source of the alias's name,
//                                   USER NAME and password as UID and PWD
// Queries and tables find their connection through the session by the
// connection's DatabaseName; an empty DatabaseName means the Paradox tables
// of the working directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"

// Every engine failure: the engine's own message.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The database itself cannot be worked on: another program holds it, it is
// read-only, it did not answer within the time limit or its connection was
// lost. No later statement
// would fare better, so no step that goes on after a failed statement goes
// on after this one. The message names the database.
class EDatabaseUnavailable : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The driver an alias stands for. On a workstation the alias's own
// configuration names it; here whoever sets the alias says it.
enum class TAliasDriver { Firebird, Odbc };

enum class TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    std::string DatabaseName = "Confeccao";
    bool LoginPrompt = false;
    std::string SessionName = "Default";
    // Parameter lines NAME=value, in order.
    std::vector<std::string> Params;
    TTransIsolation TransIsolation = TTransIsolation::tiReadCommitted;
    // Seconds any one call to the database (connecting included) may take
    // before it is cancelled; 0: no limit. Taken when connecting.
    int TimeLimit = 60;

    // Driver and alias are alternatives: setting one clears the other.
    const std::string& DriverName() const { return driverName_; }
    void setDriverName(const std::string& name);
    const std::string& AliasName() const { return aliasName_; }
    TAliasDriver AliasDriver() const { return aliasDriver_; }
    void setAliasName(const std::string& name, TAliasDriver driver);

    bool Connected() const;
    // Opens or closes the connection; opening raises EDatabaseError with the
    // engine's message when it fails.
    void setConnected(bool connected);

    // One name per table, no extension, no system tables. For an ODBC source
    // each name carries its 4-character owner prefix ("dbo.").
    void GetTableNames(std::vector<std::string>& list, bool systemTables = false);

    // Whether the connection works on the Paradox tables of folder ("STANDARD"
    // with its PATH there, or no PATH: the working directory).
    bool UsesFolder(const std::string& folder) const;

    // Local tables: writes what the statements changed back to the table
    // files, all tables or none; the other databases have nothing to do.
    // Raises EDatabaseError (ETableInUse when a table is open elsewhere).
    void SaveChanges();

    // Statements between StartTransaction and Commit take effect together;
    // Rollback undoes them. Outside a transaction each statement takes
    // effect on its own. Connects first when not connected.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Inside a transaction: a new mark, named uniquely on this connection;
    // rolling back to it undoes only what followed it, and the transaction
    // goes on. Marks nest.
    std::string Savepoint();
    void ReleaseSavepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);

    // The driver, for queries and tables of this connection (connects first
    // when not connected).
    class Driver& driver();

    // Test hook: from now on the connection works through this driver and
    // counts as connected; the driver it had (null when not connected) is
    // handed back, so a test can wrap it.
    std::unique_ptr<class Driver> UseDriver(std::unique_ptr<class Driver> driver);

private:
    std::string driverName_ = "STANDARD";
    std::string aliasName_;
    TAliasDriver aliasDriver_ = TAliasDriver::Odbc;
    std::unique_ptr<class Driver> driver_;
    int savepoints_ = 0; // marks made so far, for their names
};

// The engine's default session: the passwords for protected local tables and
// the connections by name.
class TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    void AddPassword(const std::string& password);
    const std::vector<std::string>& Passwords() const { return passwords_; }

    void registerDatabase(TDatabase* database);
    void unregisterDatabase(TDatabase* database);
    // The connection of that name; raises EDatabaseError when none.
    TDatabase& FindDatabase(const std::string& name);
    // The driver of an empty DatabaseName: the Paradox tables of the working
    // directory.
    class Driver& LocalTables();
    // The driver for a query's or table's DatabaseName.
    class Driver& DriverFor(const std::string& databaseName);

private:
    std::vector<std::string> passwords_;
    std::vector<TDatabase*> databases_;
    std::unique_ptr<class Driver> local_;
};

TSession& Session();
