#include "db/schema/number_format.h"

#include <charconv>
#include <locale>
#include <optional>
#include <system_error>

namespace {

// Up to 15 significant digits: the digits a double always carries exactly,
// so 0.1 stays "0.1" instead of showing its binary rounding.
constexpr int kSignificantDigits = 15;

char RegionalSeparator()
{
    try {
        return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (const std::runtime_error&) {
        return '.';  // no usable regional settings
    }
}

std::optional<char>& Separator()
{
    static std::optional<char> separator;
    return separator;
}

}  // namespace

char DecimalSeparator()
{
    if (!Separator()) Separator() = RegionalSeparator();
    return *Separator();
}

void SetDecimalSeparator(char separator) { Separator() = separator; }

std::string FloatToStr(double value)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
    std::string text(buffer, result.ptr);
    if (const auto point = text.find('.'); point != std::string::npos) text[point] = DecimalSeparator();
    return text;
}
