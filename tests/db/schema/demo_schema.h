// A working directory and an application database as an update run leaves
// them before the corrections: the demo packages' catalogue and reference
// tables written as Paradox files (from data/demo, the same CSV files the
// demo ships), and the catalogue loop run on a fresh database of the kind
// under test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console_capture.h"
#include "db/schema/import_tables.h"
#include "db/schema/schema_check.h"
#include "schema_test_db.h"
#include "ui/gauge.h"

// One demo CSV: a header of Paradox field declarations, then rows, all
// converted to Windows-1252.
struct DemoCsv {
    std::vector<std::string> declarations;
    std::vector<std::vector<std::string>> rows;
};
DemoCsv ReadDemoCsv(const std::string& name);

// Writes data/demo/NAME.csv as NAME.db into the current directory.
void WriteDemoTable(const std::string& name);
void WriteDemoTable(const std::string& name, const DemoCsv& csv);

class DemoSchema {
public:
    // tipoBanco: "Standard", "Interbase" or "MSSQL" (see SchemaTestDb).
    // Writes the four demo tables into the test folder, which is the working
    // directory, and runs the catalogue loop on the fresh database.
    explicit DemoSchema(const std::string& tipoBanco);

    TSchemaContext& context() { return context_; }
    SchemaTestDb& db() { return db_; }

    void Exec(const std::string& sql);
    // Every row of a query, each value as text ("" for null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    std::string Scalar(const std::string& sql);
    int Count(const std::string& table);

private:
    SchemaTestDb db_;
    ConsoleCapture console_;
    TGauge gauge_;
    TImportTables tables_;
    TSchemaContext context_{db_.database(), gauge_, console_.ui(), tables_, db_.tipo()};
};
