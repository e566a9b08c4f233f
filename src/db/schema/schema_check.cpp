#include "db/schema/schema_check.h"

#include "db/schema/catalogue_loop.h"

void ConferirTabelas(TSchemaContext& context)
{
    PercorrerCatalogo(context.Database1, context.GVestra, context.ui, context.Tipo);
    CorrigirDados(context);
}
