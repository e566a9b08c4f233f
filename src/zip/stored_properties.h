// The archiver's properties as the updater window stores them. The update
// run and "atv unzip" both extract with exactly these.
#pragma once

class TZipArchiver;

void SetWindowStoredProperties(TZipArchiver& archiver);
