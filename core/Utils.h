#pragma once

// Static helpers used everywhere. Each group lives in its own header; this one gathers them.
#include "UtilsBytes.h"
#include "UtilsLogging.h"
#include "UtilsNetwork.h"
