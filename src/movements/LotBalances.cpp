#include "movements/LotBalances.h"
