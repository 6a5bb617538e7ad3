#pragma once

#include <QImage>

// The 16 x 15 image of the toolbar button of a command; a null image for a
// command that has no button. Transparent where the toolbar shows through.
QImage toolbarImage(int commandId);

// The program's icon, 32 x 32: three framed zones holding a picture, a part
// of it and that part filtered.
QImage applicationIcon();
