#pragma once

#include <QIcon>

// The window's icon: the drawn 32-pixel icon and the larger ones the
// desktop installs (48 to 256 pixels, the same picture), from the resources.
QIcon programIcon();
