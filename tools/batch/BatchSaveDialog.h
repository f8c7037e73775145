#pragma once

#include "common/widgets/CoDialog.h"
#include "image/save/SaveConfig.h"

class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// Where, under which names and in which format the batch page writes its photos. The three
// settings are stored under "Batch/Save" whenever the dialog finishes, accepted or not.
class BatchSaveDialog : public CoDialog {
    Q_OBJECT
public:
    // originalAllowed: whether the photos' own folders may be chosen.
    explicit BatchSaveDialog(bool originalAllowed, QWidget* parent = nullptr);

    SaveLocationConfig locationConfig() const;
    SaveNameConfig nameConfig() const;
    SaveOptionConfig optionConfig() const;

    SaveLocationWidget* locationWidget() const { return m_location; }
    SaveNameWidget* nameWidget() const { return m_name; }
    SaveOptionWidget* optionWidget() const { return m_option; }

private slots:
    void onAccepted();
    void onFinished();
    void onLocationChanged();

private:
    SaveLocationWidget* m_location = nullptr;
    SaveNameWidget* m_name = nullptr;
    SaveOptionWidget* m_option = nullptr;
};
