// The run lock taken twice: the second finds it held until the first is let
// go. (That another process finds it held, and that a killed one leaves it
// free, the update run's own tests show.)
#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(RunLock, HeldUntilLetGoAndNeverThroughAnotherKindOfName)
{
    ScratchDir dir;
    const std::string path = dir.path("AtualizarVersao.lock");
    std::optional<TRunLock> first(std::in_place, path);
    EXPECT_EQ(first->State(), TRunLock::TState::Taken);
    EXPECT_EQ(TRunLock(path).State(), TRunLock::TState::HeldElsewhere);
    first.reset();
    EXPECT_EQ(TRunLock(path).State(), TRunLock::TState::Taken);

    std::filesystem::create_directory(dir.path("folder.lock"));
    EXPECT_EQ(TRunLock(dir.path("folder.lock")).State(), TRunLock::TState::Unavailable);
}

} // namespace
