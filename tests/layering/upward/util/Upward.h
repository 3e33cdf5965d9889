// A core header that reaches up into the saver: the layer check must name it.
#pragma once

#include "saver/CSaverWnd.h"
#include "util/Exception.h"
