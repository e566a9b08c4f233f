#include "db/engine/soci_driver.h"

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>

#include "db/engine/database.h"

// A row is stored with one prepared statement that stays prepared while the
// same table and columns, with the same kinds of values, follow each other:
// an import of thousands of rows prepares once.
struct SociDriver::PreparedInsert {
    // What the statement was prepared for: compared in place for every row,
    // since building a key per row cost a tenth of an import.
    std::string table;
    std::vector<std::string> columns;
    std::string kinds; // bindKind of each value
    // Bound by reference: sized once, never resized.
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<long long> integers;
    std::vector<soci::indicator> indicators;
    SociStatement statement; // last: freed while the bound values still exist
};

namespace {

std::string trimmedMessage(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

std::string dateText(const std::tm& t)
{
    char buffer[64];
    if (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

char bindKind(const Value& value)
{
    if (value.isWholeNumber()) return 'I';
    return value.kind == Value::Kind::Number ? 'N' : 'T';
}

std::string bindKinds(const std::vector<Value>& values)
{
    std::string kinds;
    for (const Value& value : values)
        kinds += bindKind(value);
    return kinds;
}

bool sameKinds(const std::string& kinds, const std::vector<Value>& values)
{
    if (kinds.size() != values.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (kinds[i] != bindKind(values[i])) return false;
    return true;
}

} // namespace

SociDriver::SociDriver(std::string name, std::chrono::seconds timeLimit)
    : name_(std::move(name)), watchdog_(timeLimit, [this](Watchdog::Stage stage) {
          // While connecting there is no connection to cancel yet.
          if (connected_) cancel(stage);
      })
{
}

SociDriver::~SociDriver()
{
    close();
}

void SociDriver::close() noexcept
{
    inserts_.clear();
    if (!session_) return;
    bool alive = false;
    {
        Watchdog::Watch watch(watchdog_);
        if (inTransaction_) {
            inTransaction_ = false;
            try {
                session_->rollback(); // what was not committed was not meant to stay
            } catch (...) {
            }
        }
        alive = session_->is_connected();
    }
    connected_ = false; // the watch is over: no cancel is running or will run
    EndSession(session_, alive);
}

// A lock or a read-only file is the cause even when the watchdog fired
// too (SQLite waits for a lock as long as the limit); a lost connection
// after the watchdog cut it is the watchdog's doing.
void SociDriver::failWith(Trouble trouble, const std::string& engineMessage)
{
    if (trouble == Trouble::Busy) fail("O banco de dados est\xE1 em uso por outro programa: " + name_, true);
    if (trouble == Trouble::ReadOnly) fail("O banco de dados est\xE1 somente leitura: " + name_, true);
    if (watchdog_.Fired())
        fail("O banco de dados n\xE3o respondeu em " + std::to_string(watchdog_.Limit().count() / 1000) +
                 " segundos: " + name_ + " (" + engineMessage + ")",
             true);
    if (trouble == Trouble::Lost)
        fail("A conex\xE3o com o banco de dados foi perdida: " + name_ + " (" + engineMessage + ")", true);
    fail(engineMessage);
}

template <class Work> auto SociDriver::guarded(Work&& work) -> decltype(work())
{
    try {
        Watchdog::Watch watch(watchdog_);
        return work();
    } catch (const EDatabaseError&) {
        throw;
    } catch (const soci::soci_error& e) {
        failWith(troubleOf(e), fromDriver(trimmedMessage(e.get_error_message())));
    } catch (const std::exception& e) {
        failWith(troubleOf(e), fromDriver(trimmedMessage(e.what())));
    }
    return decltype(work())(); // not reached: failWith raises
}

void SociDriver::watched(const std::function<void()>& work)
{
    guarded(work);
}

void SociDriver::fail(const std::string& message, bool unavailable)
{
    if (!inTransaction_ && session_ && !watchdog_.Fired()) {
        try {
            Watchdog::Watch watch(watchdog_);
            statementFailed();
        } catch (...) {
            // The original failure is what the caller needs to see.
        }
    }
    if (unavailable) throw EDatabaseUnavailable(message);
    throw EDatabaseError(message);
}

// A connection attempt cannot be cancelled (there is no connection to
// cancel yet), and a frozen server never answers one. So it runs on a
// thread of its own, and one still running at the limit is left to itself:
// should the server ever answer, the thread ends and leaves the session it
// made unclosed, as a session whose state is unknown must be.
void SociDriver::open(const soci::backend_factory& backend, const std::string& connection)
{
    const auto limit = watchdog_.Limit();
    if (limit.count() <= 0) {
        guarded([&] { session_ = std::make_unique<soci::session>(backend, connection); });
        connected_ = true;
        return;
    }
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        std::unique_ptr<soci::session> session;
        std::exception_ptr error;
    };
    const auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, &backend, connection] {
        std::unique_ptr<soci::session> session;
        std::exception_ptr error;
        try {
            session = std::make_unique<soci::session>(backend, connection);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(attempt->mutex);
        if (attempt->abandoned) {
            (void)session.release();
            return;
        }
        attempt->session = std::move(session);
        attempt->error = error;
        attempt->finished = true;
        attempt->done.notify_all();
    }).detach();
    std::unique_lock lock(attempt->mutex);
    if (!attempt->done.wait_for(lock, limit, [&] { return attempt->finished; })) {
        attempt->abandoned = true;
        fail("O banco de dados n\xE3o respondeu em " + std::to_string(limit.count() / 1000) +
                 " segundos: " + name_,
             true);
    }
    if (attempt->error) guarded([&] { std::rethrow_exception(attempt->error); });
    session_ = std::move(attempt->session);
    connected_ = true;
}

void SociDriver::run(const std::string& sql)
{
    const SociStatement statement = NewStatement(session());
    Prepare(*statement, sql);
    const Running running(*this, statement.get());
    statement->execute(true);
}

void SociDriver::execute(const std::string& sql)
{
    guarded([&] {
        inserts_.clear(); // a changed table must not meet a statement prepared for the old one
        run(toDriver(sql));
        if (!inTransaction_) statementDone();
    });
}

Value SociDriver::cell(const soci::row& row, std::size_t column) const
{
    if (row.get_indicator(column) == soci::i_null) return Value::null();
    switch (row.get_properties(column).get_data_type()) {
    case soci::dt_string:
    case soci::dt_xml:
        return Value::ofText(fromDriver(row.get<std::string>(column)));
    case soci::dt_double:
        return Value::ofNumber(row.get<double>(column));
    case soci::dt_integer:
        return Value::ofNumber(row.get<int>(column));
    case soci::dt_long_long:
        return Value::ofNumber(static_cast<double>(row.get<long long>(column)));
    case soci::dt_unsigned_long_long:
        return Value::ofNumber(static_cast<double>(row.get<unsigned long long>(column)));
    case soci::dt_date:
        return Value::ofText(dateText(row.get<std::tm>(column)));
    case soci::dt_blob:
        break;
    }
    return Value::null();
}

ResultSet SociDriver::query(const std::string& sql)
{
    return guarded([&] {
        ResultSet result;
        soci::row row; // outlives the statement that fills it
        const SociStatement statement = NewStatement(session());
        statement->exchange(soci::into(row));
        Prepare(*statement, toDriver(sql));
        const Running running(*this, statement.get());
        bool more = statement->execute(true);
        for (std::size_t i = 0; i < row.size(); ++i)
            result.columns.push_back(fromDriver(row.get_properties(i).get_name()));
        while (more) {
            std::vector<Value> values;
            values.reserve(row.size());
            for (std::size_t i = 0; i < row.size(); ++i)
                values.push_back(cell(row, i));
            result.rows.push_back(std::move(values));
            more = statement->fetch();
        }
        if (!inTransaction_) statementDone();
        return result;
    });
}

std::vector<std::string> SociDriver::columnNames(const std::string& table)
{
    return query("SELECT * FROM " + table + " WHERE 1=0").columns;
}

SociDriver::PreparedInsert& SociDriver::preparedInsert(const std::string& table,
                                                       const std::vector<std::string>& columns,
                                                       const std::vector<Value>& values)
{
    // Another table or other columns: what was prepared for the last ones
    // will not serve again.
    if (!inserts_.empty() && (inserts_.front()->table != table || inserts_.front()->columns != columns))
        inserts_.clear();
    for (const auto& prepared : inserts_)
        if (sameKinds(prepared->kinds, values)) return *prepared;
    constexpr std::size_t enoughKinds = 8; // rows mixing more kinds than this are rare
    if (inserts_.size() == enoughKinds) inserts_.clear();

    auto prepared = std::make_unique<PreparedInsert>();
    prepared->table = table;
    prepared->columns = columns;
    prepared->kinds = bindKinds(values);
    prepared->texts.resize(columns.size());
    prepared->numbers.resize(columns.size());
    prepared->integers.resize(columns.size());
    prepared->indicators.resize(columns.size());
    std::string names, places;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + columns[i];
        places += (i ? ", :p" : ":p") + std::to_string(i);
    }
    prepared->statement = NewStatement(session());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (bindKind(values[i]) == 'I')
            prepared->statement->exchange(soci::use(prepared->integers[i], prepared->indicators[i]));
        else if (bindKind(values[i]) == 'N')
            prepared->statement->exchange(soci::use(prepared->numbers[i], prepared->indicators[i]));
        else
            prepared->statement->exchange(soci::use(prepared->texts[i], prepared->indicators[i]));
    }
    Prepare(*prepared->statement,
            toDriver("INSERT INTO " + table + " (" + names + ") VALUES (" + places + ")"));
    inserts_.push_back(std::move(prepared));
    return *inserts_.back();
}

void SociDriver::insert(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<Value>& values)
{
    guarded([&] {
        try {
            PreparedInsert& prepared = preparedInsert(table, columns, values);
            for (std::size_t i = 0; i < values.size(); ++i) {
                prepared.indicators[i] = values[i].isNull() ? soci::i_null : soci::i_ok;
                prepared.texts[i] = values[i].kind == Value::Kind::Text ? toDriver(values[i].text) : "";
                prepared.numbers[i] = values[i].number;
                prepared.integers[i] =
                    values[i].isWholeNumber() ? static_cast<long long>(values[i].number) : 0;
            }
            const Running running(*this, prepared.statement.get());
            prepared.statement->execute(true);
        } catch (...) {
            inserts_.clear();
            throw;
        }
        if (!inTransaction_) statementDone();
    });
}

void SociDriver::startTransaction()
{
    if (inTransaction_) throw EDatabaseError("A transaction is already active");
    guarded([&] {
        statementDone(); // whatever the backend left open is not part of this transaction
        session().begin();
    });
    inTransaction_ = true;
}

void SociDriver::commit()
{
    if (!inTransaction_) throw EDatabaseError("No transaction is active");
    inTransaction_ = false;
    guarded([&] { session().commit(); });
}

// Prepared inserts stay valid across savepoints: only the transaction's
// own statements are sent, with no commit after them.
void SociDriver::inOpenTransaction(const std::string& statement)
{
    if (!inTransaction_) throw EDatabaseError("No transaction is active");
    guarded([&] { run(toDriver(statement)); });
}

void SociDriver::savepoint(const std::string& name)
{
    const SavepointSyntax syntax = savepointSyntax();
    if (!syntax.opening.empty()) inOpenTransaction(syntax.opening);
    inOpenTransaction(syntax.mark + name);
}

void SociDriver::releaseSavepoint(const std::string& name)
{
    const std::string release = savepointSyntax().release;
    if (!release.empty()) inOpenTransaction(release + name);
}

void SociDriver::rollbackToSavepoint(const std::string& name)
{
    inserts_.clear();
    inOpenTransaction(savepointSyntax().rollbackTo + name);
}

void SociDriver::rollback()
{
    if (!inTransaction_) throw EDatabaseError("No transaction is active");
    inTransaction_ = false;
    inserts_.clear();
    guarded([&] { session().rollback(); });
}
