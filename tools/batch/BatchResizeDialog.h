#pragma once

#include "common/widgets/CoDialog.h"

#include <QStringList>
#include <QVariantMap>

class BatchProcessor;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// Sets up a batch resize of files, or, with a macro list, macro playback on them. OK prepares
// a BatchProcessor that the caller starts.
class BatchResizeDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchResizeDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files, const QStringList& macros = QStringList());
    BatchProcessor* batchProcessor() const { return m_processor; }
    QVariantMap parameters() const { return m_parameters; }

private slots:
    void onChanged();
    void onAccepted();
    void onFinished();

private:
    void loadSettings();
    void saveSettings();

    QString m_settingsKey;
    QStringList m_files;
    QStringList m_macros;
    QVariantMap m_parameters;
    BatchProcessor* m_processor = nullptr;
    bool m_loading = false;

    QButtonGroup* m_axisGroup = nullptr;
    QSpinBox* m_ratio = nullptr;
    QSpinBox* m_length[4] = {};
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_noEnlargement = nullptr;
    QComboBox* m_interpolation = nullptr;
    SaveLocationWidget* m_location = nullptr;
    SaveNameWidget* m_name = nullptr;
    SaveOptionWidget* m_option = nullptr;
};
