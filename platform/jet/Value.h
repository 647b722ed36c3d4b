// Moved below the Jet and ODBC layers (platform/value); the Jet layer's callers
// keep including it from here.
#pragma once

#include "platform/value/Value.h"
