// The part shared by the drivers that reach their database through SOCI
// (SQLite, Firebird, ODBC): running statements, reading results into rows of
// Values, storing rows through one cached prepared statement, transactions
// and the translation of SOCI's failures into EDatabaseError. Each driver
// adds its text conversion, its catalogue of tables, its commit rule and its
// way of stopping a call. Every call is watched: one that outlives the time
// limit is cancelled (see watchdog.h) and fails with EDatabaseUnavailable,
// as does one the database refuses because another program holds it or it
// is read-only, or whose connection is lost. No SOCI object is left to raise
// from its destructor.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <soci/soci.h>
#include <string>
#include <vector>

#include "db/engine/driver.h"
#include "db/engine/soci_statement.h"
#include "db/engine/watchdog.h"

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
    // name: the database as messages name it; timeLimit: how long one call
    // may take (zero: no limit).
    SociDriver(std::string name, std::chrono::seconds timeLimit);
    // Connects; the connection text is kept out of any error message because
    // it can hold a password.
    void open(const soci::backend_factory& backend, const std::string& connection);
    soci::session& session() { return *session_; }
    // Runs a statement text that returns no rows, as it is; every text the
    // driver sends passes here, except queries and prepared inserts.
    virtual void run(const std::string& sql);
    // Runs work of the driver's own under the time limit, its failures
    // turned into EDatabaseError as those of SOCI's calls are.
    void watched(const std::function<void()>& work);
    // Closes the connection (when it still answers); the destructor of a
    // driver whose members must go first calls it.
    void close() noexcept;

    // What a refusal says of the database as a whole.
    enum class Trouble { None, Busy, ReadOnly, Lost };
    virtual Trouble troubleOf(const std::exception&) const { return Trouble::None; }
    // Stops the call in progress; runs on the watchdog's thread, only while
    // a call is running.
    virtual void cancel(Watchdog::Stage) {}
    // The statement being run, or null: for a cancel that needs it.
    virtual void running(soci::statement*) {}
    // Raises EDatabaseUnavailable for a trouble of the database, so that
    // drivers failing outside SOCI report it alike.
    void failWith(Trouble trouble, const std::string& engineMessage);

    // Statement texts and values toward the database and back.
    virtual std::string toDriver(const std::string& text) const { return text; }
    virtual std::string fromDriver(const std::string& text) const { return text; }
    // Runs after each statement that is not part of an open transaction.
    virtual void statementDone() {}
    // Runs after a statement outside a transaction failed.
    virtual void statementFailed() {}

    // The statements that set, release and return to a savepoint, each
    // followed by its name; an empty release is not sent. opening, when
    // set, is sent before each mark: a statement that makes sure the server
    // has a transaction open to hold it.
    struct SavepointSyntax {
        std::string opening;
        std::string mark = "SAVEPOINT ";
        std::string release = "RELEASE SAVEPOINT ";
        std::string rollbackTo = "ROLLBACK TO SAVEPOINT ";
    };
    virtual SavepointSyntax savepointSyntax() { return {}; }

    // Runs work, turning any failure into EDatabaseError with the database's
    // message in Windows-1252.
    template <class Work> auto guarded(Work&& work) -> decltype(work());
    // unavailable: the database cannot be worked on (EDatabaseUnavailable).
    [[noreturn]] void fail(const std::string& message, bool unavailable = false);

private:
    // Tells the driver which statement runs, for as long as it lives.
    struct Running {
        Running(SociDriver& driver, soci::statement* statement) : driver_(driver)
        {
            driver_.running(statement);
        }
        ~Running() { driver_.running(nullptr); }
        SociDriver& driver_;
    };
    struct PreparedInsert;
    PreparedInsert& preparedInsert(const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<Value>& values);
    Value cell(const soci::row& row, std::size_t column) const;
    void inOpenTransaction(const std::string& statement);

    const std::string name_;
    Watchdog watchdog_;
    std::unique_ptr<soci::session> session_;
    std::atomic<bool> connected_ = false; // session_ is set: read by the watchdog's thread
    // The statements of the latest table and columns, one per combination
    // of value kinds (a float column may get whole and fractional numbers in
    // turn, which bind differently).
    std::vector<std::unique_ptr<PreparedInsert>> inserts_;
    bool inTransaction_ = false;
};
