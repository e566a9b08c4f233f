// The part shared by the drivers that reach their database through SOCI
// (SQLite, Firebird, ODBC): running statements, reading results into rows of
// Values, storing rows through one cached prepared statement, transactions
// and the translation of SOCI's failures into EDatabaseError. Each driver
// adds its text conversion, its catalogue of tables and its commit rule.
#pragma once

#include <memory>
#include <soci/soci.h>
#include <string>
#include <vector>

#include "db/engine/driver.h"

class SociDriver : public Driver {
public:
    ~SociDriver() override;

    void execute(const std::string& sql) override;
    ResultSet query(const std::string& sql) override;
    std::vector<std::string> columnNames(const std::string& table) override;
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Value>& values) override;

    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    void savepoint(const std::string& name) override;
    void releaseSavepoint(const std::string& name) override;
    void rollbackToSavepoint(const std::string& name) override;

protected:
    SociDriver();
    // Connects; the connection text is kept out of any error message because
    // it can hold a password.
    void open(const soci::backend_factory& backend, const std::string& connection);
    soci::session& session() { return *session_; }

    // Statement texts and values toward the database and back.
    virtual std::string toDriver(const std::string& text) const { return text; }
    virtual std::string fromDriver(const std::string& text) const { return text; }
    // Runs after each statement that is not part of an open transaction.
    virtual void statementDone() {}
    // Runs after a statement outside a transaction failed.
    virtual void statementFailed() {}

    // The statements that set, release and return to a savepoint, each
    // followed by its name; an empty release is not sent.
    struct SavepointSyntax {
        std::string mark = "SAVEPOINT ";
        std::string release = "RELEASE SAVEPOINT ";
        std::string rollbackTo = "ROLLBACK TO SAVEPOINT ";
    };
    virtual SavepointSyntax savepointSyntax() { return {}; }

    // Runs work, turning any failure into EDatabaseError with the database's
    // message in Windows-1252.
    template <class Work> auto guarded(Work&& work) -> decltype(work());
    [[noreturn]] void fail(const std::string& message);

private:
    struct PreparedInsert;
    PreparedInsert& preparedInsert(const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<Value>& values);
    Value cell(const soci::row& row, std::size_t column) const;
    void inOpenTransaction(const std::string& statement);

    std::unique_ptr<soci::session> session_;
    // The statements of the latest table and columns, one per combination
    // of value kinds (a float column may get whole and fractional numbers in
    // turn, which bind differently).
    std::vector<std::unique_ptr<PreparedInsert>> inserts_;
    bool inTransaction_ = false;
};
