#include "ui/version.h"

// The build gives the project's version, declared once in the top-level
// CMakeLists.txt.
const char* programVersion() {
    return WORKBENCH_VERSION;
}
