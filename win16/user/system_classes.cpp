// The system classes are registered by the controls; until they exist there are none.
#include "user/window_internal.h"

void win16::user::RegisterSystemClasses() {}
