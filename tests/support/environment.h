// Setting a variable of the test process's environment on every platform.
// Under Wine a variable set this way stays inside the Windows process: the
// host libraries Wine forwards to (unixODBC) see only what the test driver
// set before starting Wine.
#pragma once

#include <cstdlib>
#include <string>

inline void SetEnvironment(const std::string& name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}
