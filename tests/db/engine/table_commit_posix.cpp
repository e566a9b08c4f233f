// The commit killed where it stands (SIGKILL, as a power cut or the task
// being ended would stop it) after each of its steps, then a new run: the
// tables are found all as before or, once the journal was written, all as
// after. And a table another process holds, as the business program's
// engine holds its open tables, is refused.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "db/engine/table_commit.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "test_process.h"

namespace {

std::map<std::string, std::string> topFiles(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& [name, content] : ReadTree(dir))
        if (name.find('/') == std::string::npos && name.rfind("~new.", 0) != 0) files[name] = content;
    return files;
}

std::vector<TTableFiles> prepare(const ScratchDir& dir)
{
    std::vector<TTableFiles> sets;
    for (const char* table : {"Clientes", "Vendas"}) {
        TTableFiles set{table, {}};
        for (const char* ext : {".db", ".PX", ".MB"}) {
            const std::string name = std::string(table) + ext;
            WriteFile(dir.path(name), "old");
            WriteFile(dir.path("~new." + name), "new");
            set.swaps.push_back({dir.path("~new." + name), dir.path(name)});
        }
        sets.push_back(set);
    }
    return sets;
}

TEST(TableCommitKill, EveryStepEndsAllOldOrAllNew)
{
    constexpr int kSteps = 2 + 6 + 1; // held, journal, six renames, journal removed
    for (int killAt = 1; killAt <= kSteps; ++killAt) {
        ScratchDir dir;
        const auto sets = prepare(dir);
        const pid_t child = fork();
        if (child == 0) {
            TableCommitStep = [&](int step) {
                if (step == killAt) raise(SIGKILL);
            };
            CommitTableFiles(dir.path(), sets);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "step " << killAt;

        CompleteTableCommit(dir.path());
        const auto files = topFiles(dir.path());
        std::set<std::string> contents;
        for (const auto& [name, content] : files)
            contents.insert(content);
        EXPECT_EQ(files.size(), 6u) << "step " << killAt;
        EXPECT_EQ(contents.size(), 1u) << "step " << killAt << ": a mix of old and new";
        EXPECT_EQ(*contents.begin(), killAt >= 2 ? "new" : "old") << "step " << killAt;
        EXPECT_FALSE(std::filesystem::exists(dir.path(kJournalFile))) << "step " << killAt;
    }
}

// flock(1) holds a shared lock, as a reader on this machine would; the
// commit must not wait for it.
TEST(TableCommitInUse, AnotherProcessHoldingATableIsRefusedAtOnce)
{
    ScratchDir dir;
    const auto sets = prepare(dir);
    Process holder({.args = {"flock", "-s", dir.path("Vendas.PX"), "sh", "-c", "echo held; sleep 60"},
                    .capture = Capture::Output});
    ASSERT_EQ(holder.readLine(std::chrono::seconds(10)), "held");
    EXPECT_THROW(CommitTableFiles(dir.path(), sets), ETableInUse);
    holder.stop(std::chrono::milliseconds(200));
    for (const auto& [name, content] : topFiles(dir.path()))
        EXPECT_EQ(content, "old") << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path("~new.Vendas.db")));
}

} // namespace
