// The reference-data imports: municipalities, tax-transparency rates and
// tax-authority codes copied from the Paradox tables of the working
// directory into the application's database. The correction sequence calls
// each one only while its target is empty; the window's methods
// MunicipiosIBGE, Transparencia and CodigosSefaz delegate here.
//
// Each import empties its target, copies every source row in index order and
// runs its follow-up statements, all in one transaction: a failure leaves the
// target as it was (so the next run imports again) and reaches the caller.
#pragma once

struct TSchemaContext;

void ImportarMunicipiosIBGE(TSchemaContext& context);
void ImportarTransparencia(TSchemaContext& context);
void ImportarCodigosSefaz(TSchemaContext& context);
