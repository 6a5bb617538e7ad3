#pragma once

#include "ui/CPexaryDialog.h"

// Asks for the voxel counts of a volume render (dialog 113).
class CPexaryVRC : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryVRC(QWidget* parent = nullptr);

    int nx;
    int ny;
    int nz;

protected:
    bool DoDataExchange(bool save) override;
};
