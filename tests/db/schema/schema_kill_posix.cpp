// A schema check killed with SIGKILL at chosen calls to the database, as a
// power cut would stop it. On the local Paradox tables nothing changes
// before the check ends (their commit has a kill test of its own); on a real
// Firebird database each unit of work (the catalogue loop, the corrections with the
// imports and conversions inside them) is found either done or not begun,
// and the run that follows finishes the job.
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "db/engine/names.h"
#include "db/schema/catalogue_loop.h"
#include "demo_schema.h"
#include "schema_test_db.h"

extern char** environ;

namespace {

using Names = std::vector<std::string>;

// The demo catalogue's tables, upper-cased, with their columns.
std::map<std::string, Names> CatalogueTables()
{
    std::map<std::string, Names> tables;
    for (const auto& row : ReadDemoCsv("Vestra").rows)
        tables[UpperName(row[0])].push_back(UpperName(row[1]));
    return tables;
}

class SchemaKill : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        for (const char* name : {"Vestra", "MunicipiosIBGE", "Transparencia", "CodigosSefaz"})
            WriteDemoTable(name);
    }

    // Runs the check in another process, which kills itself at the nth call
    // holding text (0: never); the wait status. This connection is closed
    // meanwhile, as the business program's would be.
    int RunCheck(const std::string& text, int nth)
    {
        db.database().setConnected(false);
        const std::string location = db.location();
        const std::string count = std::to_string(nth);
        const char* argv[] = {ATV_SCHEMA_KILL_RUN, GetParam(),    location.c_str(),
                              text.c_str(),        count.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, ATV_SCHEMA_KILL_RUN, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            throw std::runtime_error("cannot start " + std::string(ATV_SCHEMA_KILL_RUN));
        int status = 0;
        ::waitpid(pid, &status, 0);
        db.database().setConnected(true);
        return status;
    }

    int Count(const std::string& table)
    {
        return std::stoi(db.column("SELECT COUNT(*) FROM " + table).front());
    }

    // Every catalogue table there with at least its catalogue columns.
    void ExpectCatalogueDone()
    {
        const auto catalogue = CatalogueTables();
        Names expected;
        for (const auto& [table, columns] : catalogue)
            expected.push_back(table);
        ASSERT_EQ(db.tables(), expected);
        for (const auto& [table, columns] : catalogue) {
            const Names present = db.columns(table);
            for (const std::string& column : columns)
                EXPECT_NE(std::find(present.begin(), present.end(), column), present.end())
                    << table << "." << column;
        }
    }

    // No table half made: on SQLite none at all (the loop is one unit), on
    // Firebird those of the groups of tables done.
    void ExpectTablesWhole()
    {
        const auto catalogue = CatalogueTables();
        if (std::string(GetParam()) == "Standard") EXPECT_TRUE(db.tables().empty());
        for (const std::string& table : db.tables()) {
            const Names present = db.columns(table);
            for (const std::string& column : catalogue.at(table))
                EXPECT_NE(std::find(present.begin(), present.end(), column), present.end())
                    << table << "." << column;
        }
    }

    // The reference tables' rows, the default state rows and their conversion.
    std::vector<int> CorrectionCounts()
    {
        return {Count("Cad_ICMS"), Count("MunicipiosIBGE"), Count("Transparencia"), Count("CodigosSefaz"),
                Count("CadastroIcms")};
    }

    std::vector<int> CorrectionsDone()
    {
        return {27, static_cast<int>(ReadDemoCsv("MunicipiosIBGE").rows.size()),
                static_cast<int>(ReadDemoCsv("Transparencia").rows.size()),
                static_cast<int>(ReadDemoCsv("CodigosSefaz").rows.size()), 27};
    }

    SchemaTestDb db{GetParam()};
};

TEST_P(SchemaKill, EachUnitIsDoneOrNotBegunAndTheNextRunFinishes)
{
    // The catalogue loop commits once on SQLite; on Firebird after each group
    // of tables and once more at its end.
    const bool local = std::string(GetParam()) == "Standard";
    const int loopCommits =
        local ? 1 : static_cast<int>(CatalogueTables().size()) / kFirebirdTablesPerUnit + 1;
    const struct {
        const char* text;
        int nth;
        bool catalogueDone; // when the kill comes
    } points[] = {
        {"CREATE TABLE", 20, false},              // amid the catalogue loop
        {"COMMIT", 1, false},                     // the first commit of the loop
        {"COMMIT", loopCommits, false},           // the last commit of the loop
        {"INSERT INTO Cad_ICMS", 14, true},       // amid the default state rows
        {"INSERT INTO MunicipiosIBGE", 20, true}, // amid an import
        {"INSERT INTO CadastroIcms", 10, true},   // amid a tax conversion
        {"COMMIT", loopCommits + 1, true},        // the corrections' commit
    };
    for (const auto& point : points) {
        SCOPED_TRACE(std::string(point.text) + " #" + std::to_string(point.nth));
        if (local) {
            std::filesystem::remove_all(db.location());
            std::filesystem::create_directories(db.location());
        } else {
            for (const std::string& table : db.tables())
                db.exec("DROP TABLE " + table);
        }

        const int killed = RunCheck(point.text, point.nth);
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "status " << killed;
        if (local) {
            // The local tables change only when the check has ended: a
            // killed check leaves them as they were.
            EXPECT_EQ(db.tables(), Names{});
        } else if (point.catalogueDone) {
            ExpectCatalogueDone();
            EXPECT_EQ(CorrectionCounts(), (std::vector<int>{0, 0, 0, 0, 0}));
        } else {
            ExpectTablesWhole();
        }

        const int rerun = RunCheck("", 0);
        ASSERT_TRUE(WIFEXITED(rerun) && WEXITSTATUS(rerun) == 0) << "status " << rerun;
        ExpectCatalogueDone();
        EXPECT_EQ(CorrectionCounts(), CorrectionsDone());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaKill, ::testing::Values("Standard", "Interbase"));

} // namespace
