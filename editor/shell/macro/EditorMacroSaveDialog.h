#pragma once

#include "editor/core/ActionProperty.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

class CoWaitingWidget;
class EditorArea;
class EditorSaver;
class QCheckBox;
class QDialogButtonBox;
class QVBoxLayout;

// Saves a chosen subset of the photo's replayable history steps, and optionally its decoration
// and objects, as a ".dmxmcr" macro through the editor's saver.
class EditorMacroSaveDialog : public QDialog {
    Q_OBJECT
public:
    EditorMacroSaveDialog(EditorArea* area, const QString& name, QWidget* parent = nullptr);

    // "holiday.final.jpg" gives "holiday.final.dmxmcr"; an empty name "noname.dmxmcr".
    static QString proposedFileName(const QString& name);
    // Linux file dialogs add no suffix: a chosen name without ".dmxmcr" gets it.
    static QString withMacroSuffix(const QString& path);

    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    QCheckBox* checkBox(const QString& key) const;
    QList<ActionProperty> selectedSteps() const { return m_selected; }
    EditorSaver* saver() const { return m_saver; }

private slots:
    void onButtonClicked();
    void onSaveStarted();
    void onSaveFinished(QString filePath, bool success, QString error);
    void onTitleButtonClicked();
    void updateButtonState();

private:
    QList<ActionProperty> macroSteps() const;
    void addRow(QVBoxLayout* layout, const QString& macroId, const QVariant& key, const QString& text, bool checked);
    // Asks whether an existing file may be replaced.
    bool confirmReplace(const QString& path);

    QDialogButtonBox* m_buttonBox = nullptr;
    EditorArea* m_area = nullptr;
    EditorSaver* m_saver = nullptr;
    CoWaitingWidget* m_waiting = nullptr;
    QVariantMap m_checkBoxes;
    QList<ActionProperty> m_selected;
    QString m_name;
};
