// What every database behind the engine offers to queries and tables: run a
// statement, read a whole result, name tables and columns, store a row, and
// group statements in a transaction. Statement texts, names and values are
// Windows-1252 on this side; each driver converts at its own boundary.
// Outside a transaction each statement takes effect on its own.
#pragma once

#include <string>
#include <vector>

#include "db/engine/value.h"

struct ResultSet {
    std::vector<std::string> columns; // as the database reports them
    std::vector<std::vector<Value>> rows;
};

class Driver {
public:
    virtual ~Driver() = default;

    virtual void execute(const std::string& sql) = 0;
    virtual ResultSet query(const std::string& sql) = 0;
    // User tables only, without extension.
    virtual std::vector<std::string> tableNames() = 0;
    // The columns of a table in their order; raises when it does not exist.
    virtual std::vector<std::string> columnNames(const std::string& table) = 0;
    // One new row; columns not named get the table's default.
    virtual void insert(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<Value>& values) = 0;

    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Marks inside the open transaction: rolling back to one undoes only what
    // followed it and keeps the transaction open; releasing one forgets it.
    // Drivers without transactions raise EDatabaseError.
    virtual void savepoint(const std::string& name) = 0;
    virtual void releaseSavepoint(const std::string& name) = 0;
    virtual void rollbackToSavepoint(const std::string& name) = 0;

    // Makes what the statements did last where a driver works on a copy of
    // its database (the local Paradox tables); the others keep each
    // statement's effect at once and have nothing to do.
    virtual void saveChanges() {}
};
