// A fresh scratch folder per test, removed afterwards. Its path uses '/' on
// every platform, so tests may append names with '/'.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "host_command.h"

class ScratchDir {
public:
    ScratchDir()
    {
        static std::mt19937_64 random{std::random_device{}()};
        // Host programs (archivers, ODBC drivers) must reach it too.
        const std::filesystem::path base = HostScratchBase();
        std::filesystem::create_directories(base);
        for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
            const auto candidate = base / ("atv-test." + std::to_string(random() % 1000000000));
            if (std::filesystem::create_directory(candidate)) root_ = candidate.generic_string();
        }
        if (root_.empty()) throw std::runtime_error("ScratchDir: no folder could be made");
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }
    std::string path(const std::string& name = "") const { return name.empty() ? root_ : root_ + "/" + name; }

private:
    std::string root_;
};
