// Names read from the catalogue Vestra. They arrive in a downloaded package
// and are pasted into DDL, so each one is checked before it reaches a
// statement. (They are compared with the database's own names by the
// engine's UpperName/SameName: upper case on both sides, a to z only.)
#pragma once

#include <string>

#include "platform/exception.h"

// A catalogue row whose table or column name cannot be used.
class ECatalogueError : public Exception {
public:
    using Exception::Exception;
};

// ASCII letters, digits and underscores, at least one: nothing that could
// end a name and start more SQL.
bool IsPlainIdentifier(const std::string& name);

// Raise ECatalogueError naming the catalogue row when a name is not plain.
void CheckTabela(const std::string& tabela);
void CheckCampo(const std::string& tabela, const std::string& campo);
