// A header of config/ that includes the saver, as it may.
#pragma once

#include "saver/CShow.h"
