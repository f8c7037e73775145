#pragma once

#include "common/widgets/CoDialog.h"

class QAbstractButton;
class QButtonGroup;

// Picks the application theme from preview tiles. Accepting means the theme changed (the
// caller then asks for a restart); the current theme's tile or a theme that cannot be applied
// rejects.
class ThemeDialog : public CoDialog {
    Q_OBJECT
public:
    explicit ThemeDialog(QWidget* parent = nullptr);

    QButtonGroup* buttonGroup() const { return m_group; }

private slots:
    void onButtonClicked(QAbstractButton* button);

private:
    QButtonGroup* m_group = nullptr;
};
