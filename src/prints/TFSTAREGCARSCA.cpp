#include "prints/TFSTAREGCARSCA.h"
