// A database driver that hands everything to a real one, for a test that
// changes one answer of a real database (installed with TDatabase's
// UseDriver) where no real server gives that answer on demand.
#pragma once

#include <memory>

#include "db/engine/driver.h"

class ForwardingDriver : public Driver {
public:
    explicit ForwardingDriver(std::unique_ptr<Driver> real) : real_(std::move(real)) {}

    void execute(const std::string& sql) override { real_->execute(sql); }
    ResultSet query(const std::string& sql) override { return real_->query(sql); }
    std::vector<std::string> tableNames() override { return real_->tableNames(); }
    std::vector<std::string> columnNames(const std::string& table) override
    {
        return real_->columnNames(table);
    }
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Value>& values) override
    {
        real_->insert(table, columns, values);
    }
    void startTransaction() override { real_->startTransaction(); }
    void commit() override { real_->commit(); }
    void rollback() override { real_->rollback(); }
    bool inTransaction() const override { return real_->inTransaction(); }
    void savepoint(const std::string& name) override { real_->savepoint(name); }
    void releaseSavepoint(const std::string& name) override { real_->releaseSavepoint(name); }
    void rollbackToSavepoint(const std::string& name) override { real_->rollbackToSavepoint(name); }
    void saveChanges() override { real_->saveChanges(); }

protected:
    Driver& real() { return *real_; }

private:
    std::unique_ptr<Driver> real_;
};
