// Reaches up into config/, which includes this folder: the check must name the cycle.
#pragma once

#include "config/CSettings.h"
