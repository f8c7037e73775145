/*
 * Declares the widget that edits where saved files go. An owner calls loadConfig() with its
 * prefix, lets the user edit, and takes a copy of the value once validate() has agreed.
 */
#pragma once

#include "image/save/SaveConfig.h"

#include <QWidget>

class CoElidedLabel;
class CoIconButton;
class QLineEdit;
class QRadioButton;

// Edits a SaveLocationConfig: the source folder, a sub-folder of it, or a chosen folder. Every
// change of the controls goes into the value at once and emits configChanged().
class SaveLocationWidget : public QWidget {
    Q_OBJECT
public:
    explicit SaveLocationWidget(QWidget* parent = nullptr);

    void loadConfig(const QString& prefix);
    // A copy: later edits in the widget do not reach it.
    SaveLocationConfig config() const { return m_config; }
    // May refill the sub-folder field or replace the chosen folder, so it is not a plain query.
    bool validate();
    void setOriginalAllowed(bool allowed);

    QRadioButton* originalRadio() const { return m_originalRadio; }
    QRadioButton* subfolderRadio() const { return m_subfolderRadio; }
    QRadioButton* customRadio() const { return m_customRadio; }
    QLineEdit* subfolderEdit() const { return m_subfolderEdit; }
    CoIconButton* folderButton() const { return m_folderButton; }
    CoElidedLabel* folderLabel() const { return m_folderLabel; }

signals:
    void configChanged();

public slots:
    void updateWidgets();
    void updateConfig();
    void updateFromConfig();
    void onCustomFolderButtonClicked();

private:
    SaveLocationConfig m_config;
    // While set, updateConfig() returns at once. It starts true so that signals during
    // construction cannot write into m_config.
    bool m_updating = true;
    QWidget* m_originalRow = nullptr;
    QWidget* m_subfolderRow = nullptr;
    QRadioButton* m_originalRadio = nullptr;
    QRadioButton* m_subfolderRadio = nullptr;
    QRadioButton* m_customRadio = nullptr;
    QLineEdit* m_subfolderEdit = nullptr;
    CoIconButton* m_folderButton = nullptr;
    CoElidedLabel* m_folderLabel = nullptr;
};
