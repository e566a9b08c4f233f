// The driver of any other alias: an ODBC data source of that name, reached
// through the driver manager (on the workstations the FreeTDS driver toward
// SQL Server). Texts cross unchanged: the data sources are set up with the
// Windows-1252 client character set.
#pragma once

#include <mutex>

#include "db/engine/soci_driver.h"

class OdbcDriver : public SociDriver {
public:
    // password: empty and absent are told apart by hasPassword; timeLimit
    // bounds every call (zero: no limit).
    OdbcDriver(const std::string& dataSource, const std::string& user, bool hasPassword,
               const std::string& password, std::chrono::seconds timeLimit = {});
    ~OdbcDriver() override;

    // Each name carries its owner prefix: the schema the driver reports and a
    // dot, or "dbo." (SQL Server's default owner) when it reports none.
    std::vector<std::string> tableNames() override;

    // SQL Server names its savepoints with SAVE TRANSACTION and has no
    // release. Its own driver runs manual-commit mode as implicit
    // transactions, which SAVE TRANSACTION does not start: a mark set before
    // any other statement of the transaction fails (error 628) unless one is
    // opened first.
    static SavepointSyntax SqlServerSavepoints();

protected:
    // SQL Server's statements there; other sources take the standard ones.
    SavepointSyntax savepointSyntax() override;
    Trouble troubleOf(const std::exception& error) const override;
    // Cancels the statement running (SQLCancel, allowed from another thread).
    void cancel(Watchdog::Stage stage) override;
    void running(soci::statement* statement) override;

private:
    std::mutex runningMutex_; // the watchdog's thread reads running_
    void* running_ = nullptr; // the statement handle being run, if any
};
