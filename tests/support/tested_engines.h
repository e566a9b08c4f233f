// The database engines a parameterised test runs against on this platform.
// No Firebird client for Windows can be had here, so the Windows tests
// leave "Interbase" out; their own test shows the error a connection gives
// without a client.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#ifdef _WIN32
inline constexpr bool kFirebirdClientAvailable = false;
#else
inline constexpr bool kFirebirdClientAvailable = true;
#endif

// Engines named by their TipoBanco text.
inline std::vector<const char*> TestedEngines(std::initializer_list<const char*> engines)
{
    std::vector<const char*> kept;
    for (const char* engine : engines)
        if (kFirebirdClientAvailable || std::strcmp(engine, "Interbase") != 0) kept.push_back(engine);
    return kept;
}

// Engines of another type; firebird is the value that stands for Firebird.
template <typename T> std::vector<T> TestedEngines(std::initializer_list<T> engines, T firebird)
{
    std::vector<T> kept;
    for (const T& engine : engines)
        if (kFirebirdClientAvailable || !(engine == firebird)) kept.push_back(engine);
    return kept;
}
