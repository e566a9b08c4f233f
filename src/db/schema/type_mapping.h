// Catalogue types are written for the local tables and InterBase; SQL Server
// knows four of them under other names.
#pragma once

#include <string>

#include "db/schema/tipo_banco.h"

// The type pasted after a column name: for MSSQL "TimeStamp" and "Time"
// become "DateTime", "Autoinc" "Int IDENTITY", "Money" "Float" (exact,
// case-sensitive matches); every other type, and every type for any other
// database type, stays as the catalogue stores it.
std::string MappedTipo(const std::string& tipo, TTipoBanco tipoBanco);
