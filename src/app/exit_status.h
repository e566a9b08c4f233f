// The updater's exit status: what a script or a support person starting it
// learns of how the update run ended. The run sets it on the Ui, whose
// message loop returns it.
#pragma once

enum ExitStatus : int {
    exitRelaunched = 0,        // the update ran to its end and the business program was started
    exitError = 1,             // an error ended the run (shown in the error box)
    exitServerUnreachable = 2, // neither password logged in to the update server
    exitPackagesFailed = 3,    // the run ended and the business program was started, but packages failed
};
