// A window of online/: it may include the user-interface level.
#pragma once

#include "widgets/CPercentProgressCtrl.h"
#include "platform/CWindowTimers.h"
