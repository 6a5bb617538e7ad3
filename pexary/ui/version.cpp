#include "ui/version.h"

const char* programVersion() { return "1.0"; }
