#pragma once

#include "common/widgets/CoDialog.h"

#include <QColor>
#include <QVariant>

#include <functional>

class CoColorButton;
class CoIconButton;
class CoWaitingWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QRadioButton;

// The options window: one row per global option, each written to the settings store the moment
// its control changes. Cache measuring, purging and the reset run on a worker thread under the
// busy overlay; while it is up the dialog cannot be closed.
class PreferencesDialog : public CoDialog {
    Q_OBJECT
public:
    // Sub-dialogs that live in other rooms are reached through these; each returns the dialog's
    // result code. Unset, the row's button does nothing (theme, language, raw engine) or the GPU
    // cannot be switched on past the device check.
    using DialogHook = std::function<int(QWidget* parent)>;
    static void setThemeDialogHook(DialogHook hook);
    // The argument says whether the language dialog shows its export button.
    static void setLanguageDialogHook(std::function<int(QWidget* parent, bool exportVisible)> hook);
    // Runs the raw engine choice and stores it when accepted.
    static void setRawEngineDialogHook(DialogHook hook);
    // Runs GPU selection and the test render after at least one device was found; Accepted means
    // the test passed.
    static void setGpuEnableHook(DialogHook hook);
    static void setGpuInfoHook(std::function<void(QWidget* parent)> hook);
    // Runs the test render saving its crops into the folder; Accepted means saved.
    static void setSaveTestImagesHook(std::function<int(QWidget* parent, const QString& folder)> hook);
    // The number of OpenCL devices the GPU road may use.
    static void setGpuDeviceCountHook(std::function<int()> hook);

    static QString gpuSettingKey();

    explicit PreferencesDialog(QWidget* parent = nullptr);

    qint64 cacheSize() const { return m_cacheSize; }
    // Asked before a reset that restarts the program; false keeps everything as it is.
    void setRestartCheck(std::function<bool()> check) { m_restartCheck = std::move(check); }

public slots:
    void reject() override;

signals:
    void pauseThumbnailRequested();
    void resumeThumbnailRequested();
    void restartRequested(bool restartProcess);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onButtonClicked();
    void onButtonGroupClicked();
    void onCheckBoxClicked(bool checked);
    void onComboBoxChanged(int index);
    void onSaveTestImages();
    void onColorChanged(QColor color);
    void onCacheSizeFinished(QVariant result);
    void onPurgeCacheFinished();
    void onResetFinished();

private:
    enum Job { CacheSizeJob, PurgeJob, ResetAllJob, ResetPermissionsJob };
    void startJob(Job job);
    void updateCacheSizeText();
    void enableGpu();
    void revertGpu();
    CoIconButton* addButton(QGridLayout* grid, int row, const QString& text);
    CoIconButton* addLink(const QString& text);
    void addSeparator(QGridLayout* grid, int row);

    CoWaitingWidget* m_waiting = nullptr;
    CoIconButton* m_themeButton = nullptr;
    CoIconButton* m_languageButton = nullptr;
    QRadioButton* m_lastTabRadio = nullptr;
    QRadioButton* m_introTabRadio = nullptr;
    QButtonGroup* m_startupGroup = nullptr;
    QRadioButton* m_loupeRadio = nullptr;
    QRadioButton* m_fullScreenRadio = nullptr;
    QRadioButton* m_editorRadio = nullptr;
    QButtonGroup* m_openWithGroup = nullptr;
    QCheckBox* m_deleteConfirmBox = nullptr;
    QCheckBox* m_gpuBox = nullptr;
    CoIconButton* m_testImageButton = nullptr;
    CoIconButton* m_gpuInfoLink = nullptr;
    QComboBox* m_zoomBox = nullptr;
    CoColorButton* m_matteButton = nullptr;
    CoIconButton* m_purgeButton = nullptr;
    CoIconButton* m_cacheSizeLink = nullptr;
    CoIconButton* m_resetButton = nullptr;
    CoIconButton* m_rawEngineButton = nullptr;
    CoIconButton* m_aboutLink = nullptr;
    CoIconButton* m_closeButton = nullptr;
    qint64 m_cacheSize = -1;
    std::function<bool()> m_restartCheck;
};
