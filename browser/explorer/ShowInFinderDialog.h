#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>
#include <QString>

class CoIconButton;
class QCheckBox;

// The notice after a save: reveals the written file in the file manager. It can be switched
// off; holding any modifier key while it would be skipped brings it back.
class ShowInFinderDialog : public CoDialog {
    Q_OBJECT
public:
    ShowInFinderDialog(const QString& filePath, QWidget* parent);

    // 1 when skipped; else 1 or 0 from QDialog::exec.
    int exec() override;

    static QString settingKey();

    QCheckBox* checkBox() const { return m_checkBox; }
    CoIconButton* showButton() const { return m_showButton; }
    CoIconButton* closeButton() const { return m_closeButton; }

public slots:
    void onClicked();

private:
    QString m_filePath;
    QCheckBox* m_checkBox = nullptr;
    CoIconButton* m_showButton = nullptr;
    CoIconButton* m_closeButton = nullptr;
};
