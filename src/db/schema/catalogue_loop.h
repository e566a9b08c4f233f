// The catalogue loop of the schema check: for every table named in the
// catalogue Vestra (a Paradox table of the working directory), create it if
// the application's database lacks it, then add the columns it lacks. The
// gauge steps through the database's table list meanwhile.
#pragma once

#include "db/schema/tipo_banco.h"

class TDatabase;
class TGauge;
class Ui;

// Only a failed CREATE TABLE is caught (a message, then the loop goes on);
// every other error ends the loop and reaches the caller, with whatever was
// created or added so far left in place. The loop is one unit of work
// (one_transaction.h), committed at its end: one disk sync for the whole
// catalogue, and on Firebird the commit that the corrections' statements
// need before they use the new tables and columns. A kill during the loop
// leaves the database as it was, and the next run does the loop again.
void PercorrerCatalogo(TDatabase& Database1, TGauge& GVestra, Ui& ui, TTipoBanco tipo);
