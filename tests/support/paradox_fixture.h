// Paradox tables for tests, written by the engine's own writer (the code
// behind "atv paradox-make"). Field declarations as in a paradox-make header:
// "Tabela:A30", "Valor:N", "Data:D", "Ativo:L", a trailing '*' for key
// fields. Cells are Windows-1252 texts; an empty cell is null.
#pragma once

#include <string>
#include <vector>

void WriteParadoxFixture(const std::string& path, const std::vector<std::string>& declarations,
                         const std::vector<std::vector<std::string>>& rows);
