// Adding to a catalogue table the columns the catalogue lists for it and the
// table lacks. Columns are only ever added here: none is dropped, renamed or
// retyped.
#pragma once

#include <string>

class TQuery;
class TTable;

// probe opens tabela on the application's database to read its columns;
// statement runs the additions; columnRows is open on tabela's catalogue
// rows at its first row and is walked to its end. Nothing is caught: a
// table that cannot be opened (its creation failed) or an addition the
// database refuses ends the schema check.
void SincronizarColunas(TTable& probe, TQuery& statement, TQuery& columnRows, const std::string& tabela);
