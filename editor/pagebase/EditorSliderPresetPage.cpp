#include "editor/pagebase/EditorSliderPresetPage.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QAction>

void EditorSliderPresetPage::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

CoSliderBox* EditorSliderPresetPage::makeBox(bool decimal, const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(decimal, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

void EditorSliderPresetPage::addPageButtons()
{
    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorSliderPresetPage::onButtonClicked);
    }
}

void EditorSliderPresetPage::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    if (button == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (button == cancelButton())
        closePage();
    else if (button == applyButton())
        apply(m_resultImage);
}
