#pragma once

#include "image/save/SaveConfig.h"

#include <QImage>
#include <QWidget>

class CoIconButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class SaveOptionQualityTab;

// Edits a SaveOptionConfig: output format, JPEG and WebP quality, backup, metadata, file time
// and resolution. Every change of the controls goes into the value and emits configChanged().
class SaveOptionWidget : public QWidget {
    Q_OBJECT
public:
    explicit SaveOptionWidget(QWidget* parent = nullptr);

    void loadConfig(const QString& prefix);
    SaveOptionConfig config() const { return m_config; }
    void setFormatVisible(bool visible);
    // The backup row: its caption, the box and the folder button.
    void setBackupVisible(bool visible);
    void setFormat(const QString& format);
    void hideQualityTabBar();
    void setImage(const QImage& image);
    void setDpi(int dpi);
    void setTitle(const QString& title);

    QGroupBox* group() const { return m_group; }
    QWidget* formatRow() const { return m_formatRow; }
    QComboBox* formatCombo() const { return m_formatCombo; }
    SaveOptionQualityTab* qualityTab() const { return m_qualityTab; }
    QCheckBox* backupCheckBox() const { return m_backupBox; }
    CoIconButton* backupFolderButton() const { return m_backupButton; }
    QLabel* backupCaption() const { return m_backupCaption; }
    QCheckBox* keepExifCheckBox() const { return m_keepExifBox; }
    QCheckBox* keepFileTimeCheckBox() const { return m_keepFileTimeBox; }
    QCheckBox* dpiCheckBox() const { return m_dpiBox; }
    QComboBox* dpiComboBox() const { return m_dpiCombo; }
    // The resolution of the DPI combo's current item.
    int dpi() const;

signals:
    void configChanged();

public slots:
    void updateWidgets();
    void updateConfig();
    void updateFromConfig();
    void updateFormatComboBox();
    void onBackupCheckBoxClicked();
    void onBackupFolderButtonClicked();

private:
    void storeControls();

    SaveOptionConfig m_config;
    bool m_updating = true;
    QGroupBox* m_group = nullptr;
    QWidget* m_formatRow = nullptr;
    QComboBox* m_formatCombo = nullptr;
    SaveOptionQualityTab* m_qualityTab = nullptr;
    QLabel* m_backupCaption = nullptr;
    QCheckBox* m_backupBox = nullptr;
    CoIconButton* m_backupButton = nullptr;
    QCheckBox* m_keepExifBox = nullptr;
    QCheckBox* m_keepFileTimeBox = nullptr;
    QCheckBox* m_dpiBox = nullptr;
    QComboBox* m_dpiCombo = nullptr;
};
