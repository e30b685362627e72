#include "movements/BrewEntry.h"
