#include "prints/WortRegister.h"
