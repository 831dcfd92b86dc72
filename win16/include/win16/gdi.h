// gdi: declared as the layer is built.
#pragma once

#include "win16/types.h"
