/*
 * Declares a modal dialog that turns its controls into one parameter map, used both for the size
 * preview and for the batch. A caller constructs it with a settings key, runs exec() with the
 * files and then takes batchProcessor(). The widgets and the model behind the accessors are
 * children of the dialog and go away with it.
 */
#pragma once

#include "common/widgets/CoDialog.h"

#include <QStringList>
#include <QVariantMap>

class BatchProcessor;
class BatchResizeListModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QTreeView;
class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// Sets up a batch resize of files, or, with a macro list, macro playback on them. The list shows
// each file's size and the size it will get. OK prepares a BatchProcessor that the caller starts.
class BatchResizeDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchResizeDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files, const QStringList& macros = QStringList());
    // Null until OK has passed validation, so a caller must check it after exec().
    BatchProcessor* batchProcessor() const { return m_processor; }
    QVariantMap parameters() const { return m_parameters; }
    BatchResizeListModel* model() const { return m_model; }
    QTreeView* listView() const { return m_list; }
    SaveLocationWidget* locationWidget() const { return m_location; }
    SaveNameWidget* nameWidget() const { return m_name; }
    SaveOptionWidget* optionWidget() const { return m_option; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onChanged();
    void onAccepted();
    void onFinished();
    void onLocationChanged();

private:
    void loadSettings();
    void saveSettings();
    bool updateParameters();
    void adjustColumns();
    void setMacroTitle();

    QString m_settingsKey;
    // The paths as given to exec(), including those the list model skips.
    QStringList m_files;
    QStringList m_macros;
    QVariantMap m_parameters;
    BatchProcessor* m_processor = nullptr;
    // True while the constructor runs loadSettings(); onChanged() then does nothing.
    bool m_loading = false;

    QTreeView* m_list = nullptr;
    BatchResizeListModel* m_model = nullptr;
    QButtonGroup* m_axisGroup = nullptr;
    QSpinBox* m_ratio = nullptr;
    // Longer, shorter, width and height, in the order of kAxes from index 1.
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
