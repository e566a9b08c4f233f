// The order of a table's rows: IndexFieldNames lists field names separated
// by ';', and rows are ordered by them as the engine's SQL (SQLite) orders
// them, so a table read from its file comes in the same order as one read
// through a statement.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "db/engine/value.h"

// "A; B" as {"A", "B"}: blanks around names and empty names dropped.
std::vector<std::string> IndexFields(const std::string& indexFieldNames);

// Whether row a comes before row b, ascending on each key column in turn:
// nulls first, then numbers by value, then texts letter by letter in
// Unicode order (SQLite compares UTF-8 bytes, which is that order;
// Windows-1252 byte order differs for the letters 0x80-0x9F).
bool RowBefore(const std::vector<Value>& a, const std::vector<Value>& b,
               const std::vector<std::size_t>& keyColumns);

// In RowBefore order; rows equal on every key keep their order.
void SortRows(std::vector<std::vector<Value>>& rows, const std::vector<std::size_t>& keyColumns);
