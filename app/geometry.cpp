#include "app/geometry.h"

int16_t PopupWidth = 0;
int16_t PopupHeight = 0;
int8_t TimerState = 0;
RECT PopupRect = {0, 0, 0, 0};
RECT DialogRect = {0, 0, 0, 0};
