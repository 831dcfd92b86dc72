// The Win16 API as the program sees it: Windows names, Windows values, Win16 widths.
#pragma once

#include "win16/types.h"
#include "win16/kernel.h"
#include "win16/user.h"
#include "win16/gdi.h"
#include "win16/shell.h"
#include "win16/controls.h"
