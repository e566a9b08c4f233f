// A SQLite database file that another program holds, or that cannot be
// written: the statement fails within the time limit with a message saying
// so and naming the file, as EDatabaseUnavailable (which the schema check
// does not take for a single table's failure). The lock is held by another
// process, a host Python, as a shop's other program would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/engine/database.h"
#include "db/engine/sqlite_driver.h"
#include "host_command.h"
#include "host_script.h"
#include "scratch_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string unavailable(Driver& driver, const std::string& sql)
{
    try {
        driver.execute(sql);
    } catch (const EDatabaseUnavailable& e) {
        return e.Message();
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "another error: " << e.Message();
        return "";
    }
    ADD_FAILURE() << "no error: " << sql;
    return "";
}

class UnavailableDatabase : public ::testing::Test {
protected:
    void SetUp() override { connect()->execute("CREATE TABLE Marcas (Chave Integer PRIMARY KEY)"); }
    std::string file() const { return dir_.path("Confeccao.sqlite3"); }
    std::unique_ptr<SqliteDriver> connect() const
    {
        return std::make_unique<SqliteDriver>(file(), std::chrono::seconds(1));
    }

    ScratchDir dir_;
};

// The other program keeps a write transaction open (a reserved lock):
// reading goes on, writing waits for it up to the limit.
TEST_F(UnavailableDatabase, AFileAnotherProgramWritesIsReportedInUse)
{
    const std::string ready = dir_.path("holding"), release = dir_.path("release");
    const std::string holder = "import os, sqlite3, sys, time\n"
                               "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                               "db.execute('BEGIN IMMEDIATE')\n"
                               "db.execute('INSERT INTO Marcas VALUES (1)')\n"
                               "open(sys.argv[2], 'w').close()\n"
                               "end = time.time() + 120\n"
                               "while not os.path.exists(sys.argv[3]) and time.time() < end:\n"
                               "    time.sleep(0.05)\n"
                               "db.execute('ROLLBACK')\n";
    ASSERT_EQ(RunHostCommand("python3 -c " + quoted(holder) + " " + quoted(HostPath(file())) + " " +
                             quoted(HostPath(ready)) + " " + quoted(HostPath(release)) + " >/dev/null 2>&1 &")
                  .status,
              0);
    for (int i = 0; i < 600 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the other program did not take the lock";

    const auto driver = connect();
    const auto count = [&] {
        return driver->query("SELECT COUNT(*) N FROM Marcas").rows.at(0).at(0).asFloat();
    };
    EXPECT_EQ(count(), 0);
    EXPECT_THAT(unavailable(*driver, "INSERT INTO Marcas VALUES (2)"),
                StartsWith("O banco de dados est\xE1 em uso por outro programa: "));
    EXPECT_THAT(unavailable(*driver, "CREATE TABLE Outra (Chave Integer)"), HasSubstr("Confeccao.sqlite3"));

    std::ofstream(release).close();
    for (int i = 0; i < 60; ++i) {
        // Released once its own ROLLBACK is through: the insert then goes in.
        try {
            driver->execute("INSERT INTO Marcas VALUES (2)");
            break;
        } catch (const EDatabaseError&) {
        }
    }
    EXPECT_EQ(count(), 1);
}

// A file the program may not write (read-only, and immutable when the test
// runs as root, whom no permission stops).
TEST_F(UnavailableDatabase, AFileThatCannotBeWrittenIsReportedReadOnly)
{
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    const bool immutable =
        RunHostCommand("[ \"$(id -u)\" != 0 ] || chattr +i " + quoted(HostPath(file()))).status == 0;
    const std::string message = unavailable(*connect(), "INSERT INTO Marcas VALUES (1)");
    EXPECT_THAT(message, StartsWith("O banco de dados est\xE1 somente leitura: "));
    EXPECT_THAT(message, HasSubstr("Confeccao.sqlite3"));
    if (immutable) RunHostCommand("chattr -i " + quoted(HostPath(file())) + " 2>/dev/null; true");
}

} // namespace
