// Creating a catalogue table the database lacks: its fixed statement when
// it has one for this database type, otherwise a statement generated from
// its first catalogue row, whose column becomes the table's one-column key.
#pragma once

#include <string>

class TQuery;
class Ui;

// Runs the CREATE TABLE for tabela through statement. A failing statement
// is reported in a message box and not raised: the column synchronisation
// that follows finds out whether the table is there. columnRows is open on
// tabela's catalogue rows, at its first row.
void CriarTabela(TQuery& statement, const std::string& tabela, TQuery& columnRows, Ui& ui);
