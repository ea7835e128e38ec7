#include "core/app.h"
#include "tutorial/tutorial.h"
