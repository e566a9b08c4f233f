// The tables that a generated one-column-key statement cannot create
// properly: their composite keys (and, on SQL Server, identity columns and
// unlimited texts) are written out here.
#pragma once

#include <optional>
#include <string>

#include "db/schema/tipo_banco.h"

// The one-line CREATE TABLE for the catalogue table tabela on this database
// type, or nullopt when the table gets the generated statement.
std::optional<std::string> FixedStatement(const std::string& tabela, TTipoBanco tipoBanco);
