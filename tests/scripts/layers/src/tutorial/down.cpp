#include "screens/play/play.h"
#include "rules/rules.h"
