// Names of tables, columns, parameters and connections match without regard
// to letter case, as the engine's drivers treat them (Firebird reports
// unquoted names in upper case). Only the letters a to z change.
#pragma once

#include "platform/letter_case.h"
