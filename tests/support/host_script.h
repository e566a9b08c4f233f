// The shell script a host command runs as: its environment exported, then
// the command.
#pragma once

#include <map>
#include <string>

// One single-quoted word for the shell.
inline std::string quoted(const std::string& text)
{
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

inline std::string withEnvironment(const std::string& command,
                                   const std::map<std::string, std::string>& environment)
{
    std::string script;
    for (const auto& [name, value] : environment)
        script += "export " + name + "=" + quoted(value) + "\n";
    return script + command + "\n";
}
