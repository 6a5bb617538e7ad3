#pragma once

#include "ui/CPexaryDialog.h"

// Asks for the matrix size of "Ordered dithering" (dialog 107).
class CPexaryMat : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryMat(QWidget* parent = nullptr);

    int value;

protected:
    bool DoDataExchange(bool save) override;
};
