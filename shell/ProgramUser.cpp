#include "ProgramUser.h"
