#include "movements/Packaging.h"
