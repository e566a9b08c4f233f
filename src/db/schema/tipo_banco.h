// The configured database type. The settings give it as text, "Standard",
// "Interbase" or "MSSQL"; the window keeps that text in TipoBanco as the
// record of what was configured, and parses it once, when it is created,
// into the value the schema check carries in its context.
#pragma once

#include <string>

inline std::string TipoBanco;

// Only the dialects the schema check tells apart: an exact, case-sensitive
// "Interbase" or "MSSQL"; any other text takes the path of "Standard".
enum class TTipoBanco { Standard, Interbase, MSSQL };

inline TTipoBanco TipoBancoDe(const std::string& text)
{
    if (text == "MSSQL") return TTipoBanco::MSSQL;
    if (text == "Interbase") return TTipoBanco::Interbase;
    return TTipoBanco::Standard;
}
