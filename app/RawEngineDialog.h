#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// Chooses the raw decoder: the system codec or the program's own engine, and for the own engine
// whether its tone curve is applied. Nothing is stored until saveSettings().
class RawEngineDialog : public CoDialog {
    Q_OBJECT
public:
    explicit RawEngineDialog(QWidget* parent = nullptr);

    void saveSettings();
    // The display name of the engine the settings choose now.
    static QString engineName();

public slots:
    void onButtonGroupClicked();

private:
    void applyComment();

    bool m_ownEngine;
    QButtonGroup* m_group;
    QRadioButton* m_systemRadio;
    QRadioButton* m_ownRadio;
    QCheckBox* m_toneCurve;
    QLabel* m_comment;
};
