// The tables a statement of the local SQL works on: the names in its FROM,
// INTO, UPDATE, JOIN and TABLE places (with the comma lists of FROM), never words
// inside quoted strings or comments, nor column names that happen to be
// spelt like a table of the working directory.
#pragma once

#include <set>
#include <string>

// Upper-case names, as the local table files are found by.
std::set<std::string> TablesNamedIn(const std::string& sql);
