#pragma once

#include "common/widgets/CoDialog.h"

#include <QStringList>

class BatchProcessor;
class QButtonGroup;
class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// Sets up a conversion of files into another format; OK prepares a BatchProcessor that the
// caller starts.
class BatchFormatDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchFormatDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files);
    BatchProcessor* batchProcessor() const { return m_processor; }
    QString format() const;

private slots:
    void onRadioButtonClicked();
    void onAccepted();
    void onFinished();

private:
    QString m_settingsKey;
    QStringList m_files;
    BatchProcessor* m_processor = nullptr;
    QButtonGroup* m_group = nullptr;
    SaveLocationWidget* m_location = nullptr;
    SaveNameWidget* m_name = nullptr;
    SaveOptionWidget* m_option = nullptr;
};
