// The CSV form of Paradox tables used by "atv paradox-make" and
// "atv paradox-dump": UTF-8 text, comma-separated, fields in double quotes
// when they hold a comma, a quote or a line break (quotes doubled). The
// header row declares each field as NAME:TYPE (see ParseFieldDeclaration);
// an empty cell is null.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

using CsvRow = std::vector<std::string>;

// Reads every row; raises std::runtime_error on an unterminated quote.
std::vector<CsvRow> ReadCsv(std::istream& in);
void WriteCsvRow(std::ostream& out, const CsvRow& row);
