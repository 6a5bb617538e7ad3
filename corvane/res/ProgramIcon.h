#pragma once

#include <QIcon>

// The window's icon: icon 128 drawn at 32 pixels and the larger ones the
// desktop installs (48 to 256 pixels, the same picture), from the resources.
QIcon ProgramIcon();
