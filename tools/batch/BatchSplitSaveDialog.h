#pragma once

#include "common/widgets/CoDialog.h"
#include "image/save/SaveConfig.h"

class QComboBox;
class SaveLocationWidget;
class SaveOptionQualityTab;

// Asks where the tiles of a split go and how they are encoded. Tiles are always named after
// their photo with a running number; only location and options are kept, under "Split/Save".
class BatchSplitSaveDialog : public CoDialog {
    Q_OBJECT
public:
    // locationMode 0 leaves the source folder out of the location choices.
    explicit BatchSplitSaveDialog(int locationMode, QWidget* parent = nullptr);

    SaveLocationConfig locationConfig() const;
    SaveNameConfig nameConfig() const { return m_name; }
    SaveOptionConfig optionConfig() const { return m_option; }

    SaveLocationWidget* locationWidget() const { return m_location; }
    QComboBox* formatCombo() const { return m_format; }
    SaveOptionQualityTab* qualityTab() const { return m_quality; }
    // The fixed tile naming: the source's name, "-" and a three-digit number from 1.
    static SaveNameConfig tileNameConfig();

private slots:
    void onAccepted();
    void onFinished();
    void onLocationChanged();
    void updateConfig();

private:
    void selectFormat(const QString& format);

    SaveLocationWidget* m_location = nullptr;
    QComboBox* m_format = nullptr;
    SaveOptionQualityTab* m_quality = nullptr;
    SaveNameConfig m_name;
    SaveOptionConfig m_option;
    bool m_updating = false;
};
