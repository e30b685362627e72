#include "prints/RegisterOptions.h"
