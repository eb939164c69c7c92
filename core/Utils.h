#pragma once

// Static helpers used everywhere. Each group lives in its own header; this one gathers them.
#include "UtilsBytes.h"
#include "UtilsExcel.h"
#include "UtilsFile.h"
#include "UtilsJson.h"
#include "UtilsLogging.h"
#include "UtilsNetwork.h"
#include "UtilsText.h"
#include "UtilsWait.h"
