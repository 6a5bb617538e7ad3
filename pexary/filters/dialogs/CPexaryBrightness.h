#pragma once

#include "ui/CPexaryDialog.h"

// Asks for the shift of Brightness (dialog 110).
class CPexaryBrightness : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryBrightness(QWidget* parent = nullptr);

    int value;

protected:
    bool DoDataExchange(bool save) override;
};
