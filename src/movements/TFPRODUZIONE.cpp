#include "movements/TFPRODUZIONE.h"
