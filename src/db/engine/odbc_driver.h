// The driver of any other alias: an ODBC data source of that name, reached
// through the driver manager (on the workstations the FreeTDS driver toward
// SQL Server). Texts cross unchanged: the data sources are set up with the
// Windows-1252 client character set.
#pragma once

#include "db/engine/soci_driver.h"

class OdbcDriver : public SociDriver {
public:
    // password: empty and absent are told apart by hasPassword.
    OdbcDriver(const std::string& dataSource, const std::string& user, bool hasPassword,
               const std::string& password);

    // Each name carries its owner prefix: the schema the driver reports and a
    // dot, or "dbo." (SQL Server's default owner) when it reports none.
    std::vector<std::string> tableNames() override;

protected:
    // SQL Server names its savepoints with SAVE TRANSACTION and has no
    // release; other sources take the standard statements.
    SavepointSyntax savepointSyntax() override;
};
