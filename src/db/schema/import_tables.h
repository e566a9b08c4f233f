// The six table components of the reference-data imports, owned by the
// window: for each reference table a source (no DatabaseName: the Paradox
// table of that name in the working directory) and a target on "Confeccao",
// with the same table name, index fields and declared fields.
#pragma once

#include <vector>

#include "db/engine/table.h"

enum class TImportFieldType { String, Float };

// A field declared on both tables of a pair: string fields keep at most
// Size characters, as a declared string field does.
struct TImportField {
    const char* FieldName;
    TImportFieldType DataType;
    int Size; // characters of a string field; 0 for a float
};

struct TImportTables {
    TImportTables();

    TTable TMunicipiosIBGEParadox;
    TTable TMunicipiosIBGE;
    TTable TTransparenciaParadox;
    TTable TTransparencia;
    TTable TCodigosSefazParadox;
    TTable TCodigosSefaz;
};

// The declared fields of each pair, in the order they are copied.
extern const std::vector<TImportField> MunicipiosIBGEFields;
extern const std::vector<TImportField> TransparenciaFields;
extern const std::vector<TImportField> CodigosSefazFields;
