// Includes that name no layer: a header without its folder and an unknown folder.
#pragma once

#include "Exception.h"
#include "nowhere/Thing.h"
