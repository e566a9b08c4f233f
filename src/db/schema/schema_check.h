// The schema check run after the packages are extracted: the catalogue loop
// (tables created, missing columns added), then the fixed sequence of data
// corrections, which fills empty reference tables and ends with the tax
// table migration. The window's ConferirTabelas delegates here.
#pragma once

#include "db/schema/tipo_banco.h"

class TDatabase;
class TGauge;
class Ui;
struct TImportTables;

// What the schema check works with, all owned by the window.
struct TSchemaContext {
    TDatabase& Database1;  // the application's database, "Confeccao"
    TGauge& GVestra;       // stepped through the database's table list
    Ui& ui;                // message boxes
    TImportTables& Tables; // the six table components of the imports
    TTipoBanco Tipo;       // the configured database type
};

// The catalogue loop, then CorrigirDados. Errors other than a failed
// CREATE TABLE end the check and reach the caller.
void ConferirTabelas(TSchemaContext& context);

// The correction sequence, the imports it starts and the tax migration.
void CorrigirDados(TSchemaContext& context);
