/*
 * Offers a modal setup step: exec() takes the files, and after OK batchProcessor() hands over the
 * prepared run. The accessors expose child widgets that stay owned by the dialog, so their
 * pointers are valid only as long as it lives.
 */
#pragma once

#include "common/widgets/CoDialog.h"

#include <QStringList>

class BatchFilenameListModel;
class BatchProcessor;
class QAbstractButton;
class QButtonGroup;
class QTreeView;
class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// Sets up a conversion of files into another format; OK prepares a BatchProcessor that the
// caller starts.
class BatchFormatDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchFormatDialog(const QString& settingsKey, QWidget* parent = nullptr);

    // Hides QDialog::exec() to take the files, and returns its result code.
    int exec(const QStringList& files);
    // Null until an OK has passed validation.
    BatchProcessor* batchProcessor() const { return m_processor; }
    QString format() const;
    BatchFilenameListModel* model() const { return m_model; }
    QTreeView* listView() const { return m_list; }
    QButtonGroup* formatGroup() const { return m_group; }
    SaveLocationWidget* locationWidget() const { return m_location; }
    SaveNameWidget* nameWidget() const { return m_name; }
    SaveOptionWidget* optionWidget() const { return m_option; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onRadioButtonClicked(QAbstractButton* button);
    void onAccepted();
    void onFinished();

private:
    void loadSettings();
    void saveSettings();

    QString m_settingsKey;
    QStringList m_files;
    // Has no parent, so destroying the dialog does not delete it.
    BatchProcessor* m_processor = nullptr;
    QTreeView* m_list = nullptr;
    BatchFilenameListModel* m_model = nullptr;
    QButtonGroup* m_group = nullptr;
    SaveLocationWidget* m_location = nullptr;
    SaveNameWidget* m_name = nullptr;
    SaveOptionWidget* m_option = nullptr;
};
