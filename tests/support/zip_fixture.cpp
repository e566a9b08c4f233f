#include "zip_fixture.h"

#include "host_command.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

void RunCommand(const std::string& command)
{
    if (RunHostCommand(command).status != 0) throw std::runtime_error("command failed: " + command);
}

void RunPython(const std::string& dir, const std::string& script)
{
    const std::string path = dir + "/.fixture.py";
    WriteFile(path, "import zipfile, os, struct\n" + script);
    RunCommand("cd '" + HostPath(dir) + "' && /usr/bin/python3 .fixture.py");
    fs::remove(path);
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::map<std::string, std::string> ReadTree(const std::string& dir)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string relative = fs::relative(entry.path(), dir).generic_string();
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = ReadFile(entry.path().string());
    }
    return tree;
}
