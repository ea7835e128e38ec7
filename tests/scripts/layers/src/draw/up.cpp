#include "draw/shapes.h"
#include "screens/screens.h"
