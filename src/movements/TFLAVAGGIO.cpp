#include "movements/TFLAVAGGIO.h"
