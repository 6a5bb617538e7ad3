#pragma once

#include <QImage>

// Toolbar button images (16 x 15, res/toolbar/, named by the command rows)
// and the two small icons, drawn by the program itself. Only QImage is used,
// so nothing here needs a running application.
inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The image of a toolbar command (ARGB32); a null image for a command
// without a button.
QImage ToolbarImage(int commandId);

// Icon 128 (the program) and icon 129 (its documents), size x size pixels.
QImage MainIconImage(int size);
QImage DocumentIconImage(int size);
