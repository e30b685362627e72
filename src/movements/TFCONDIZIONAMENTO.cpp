#include "movements/TFCONDIZIONAMENTO.h"
