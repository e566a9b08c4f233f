// Switches the C library's numeric locale to Brazilian Portuguese, whose
// decimal point is ',', for the lifetime of the object. The locale is
// compiled once per test binary with localedef into a private folder, so the
// tests do not depend on which locales the machine has generated.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "scratch_dir.h"

class CommaLocale {
public:
    CommaLocale()
    {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
#ifdef _WIN32
        // The Windows C runtime has the workstation's locales built in.
        EXPECT_NE(std::setlocale(LC_NUMERIC, "Portuguese_Brazil.1252"), nullptr);
#else
        static const ScratchDir folder;
        static const bool compiled = Compile(folder.path());
        EXPECT_TRUE(compiled) << "localedef could not build pt_BR (package 'locales')";
        ::setenv("LOCPATH", folder.path().c_str(), 1);
        EXPECT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
#endif
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    static bool Compile(const std::string& folder)
    {
        const std::string command =
            "localedef -i pt_BR -f UTF-8 '" + folder + "/pt_BR.UTF-8' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    std::string previous_;
};
