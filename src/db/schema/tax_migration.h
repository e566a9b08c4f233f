// The tax table migration at the end of the corrections: the wide tables
// ICMSSubs and Cad_ICMS, with numbered groups of rate columns in one row per
// state, are copied into the keyed tables Cad_IcmsSubst and CadastroIcms,
// one row per state and group, the group number in Chave. A conversion runs
// only while its target is empty, each in one transaction, so a failed one
// leaves its target empty and is tried again on the next run.
//
// Values are written into the statement texts: the decimal separator is set
// to '.' first and stays so; the correction sequence sets ',' afterwards.
#pragma once

class TDatabase;
class TQuery;

// correctionQuery: the open-or-closed query of the correction sequence, on
// "Confeccao"; it is left holding the last check.
void MigrarTabelasICMS(TDatabase& Database1, TQuery& correctionQuery);
