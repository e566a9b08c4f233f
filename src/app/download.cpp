#include "app/atualizar_versao.h"

// The update run. Until the download and installation steps join, the run
// only ends the program.
void TFAtualizarVersao::Download()
{
    ui_.terminate();
}
