// Which Ui the program makes: ATV_UI=console asks for the console on every
// platform; on Linux a missing display does too, on Windows DISPLAY means
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ui/ui.h"

namespace {

// Sets a variable for the guard's lifetime (unset when value is null).
class Variable {
public:
    Variable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old;
        set(value);
    }
    ~Variable() { set(saved_ ? saved_->c_str() : nullptr); }

private:
    void set(const char* value)
    {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value ? value : "");
#else
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
#endif
    }
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace

TEST(UiChoice, ConsoleWhenAskedForOrWithoutADisplay)
{
    const Variable platform("QT_QPA_PLATFORM", nullptr);
    const Variable wayland("WAYLAND_DISPLAY", nullptr);
    {
        const Variable display("DISPLAY", ":5");
        const Variable choice("ATV_UI", "console");
        EXPECT_FALSE(WindowWanted());
    }
    {
        const Variable display("DISPLAY", ":5");
        const Variable choice("ATV_UI", nullptr);
        EXPECT_TRUE(WindowWanted());
    }
    const Variable display("DISPLAY", nullptr);
    const Variable choice("ATV_UI", nullptr);
#ifdef _WIN32
    EXPECT_TRUE(WindowWanted());
#else
    EXPECT_FALSE(WindowWanted());
#endif
}
