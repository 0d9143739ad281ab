#pragma once

#include "parameters/NonRisingTables.h"

class CParBase;

// Before a download: asks whether to go on when NonRisingTables finds any
// table the device cannot use as it is. True to go on.
bool ConfirmTablesBeforeDownload(const CParBase& set);
