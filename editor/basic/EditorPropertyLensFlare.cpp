/*
 * Sets up the flare page for lens flares and supplies its preset-specific parts. The path from
 * activePresetPath decides which controls rebuildControls makes, and presetControlValues collects
 * their values. m_controlsPath remembers the path they were built for, so it must change along
 * with m_controlList and m_controlWidgets.
 */
#include "editor/basic/EditorPropertyLensFlare.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/pageparts/LightControlBuilder.h"
#include "editor/pageparts/LightControlValues.h"
#include "editor/render/LightPresetList.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QFrame>

namespace {

EditorPropertyFlarePage::Setup lensFlareSetup()
{
    EditorPropertyFlarePage::Setup setup;
    setup.actionName = QStringLiteral("LensFlare");
    setup.textKey = "filter/lensflare";
    setup.presets = loadLightPresetList(QStringLiteral(":/res/filter/lensflare"), true);
    setup.unsignedSeed = true;
    setup.resetCacheOnDeactivate = true;
    return setup;
}

} // namespace

EditorPropertyLensFlare::EditorPropertyLensFlare(EditorArea* area, QWidget* parent)
    : EditorPropertyFlarePage(area, parent, lensFlareSetup())
{
    tintColorButton()->setVisible(false);
    // toggled also fires on setChecked, which is why rebuildControls blocks the box's signals.
    connect(tintBox(), &QCheckBox::toggled, this, &EditorPropertyLensFlare::onValueChanged);
}

QString EditorPropertyLensFlare::activePresetPath() const
{
    // The page opens with no flare: the list's first tile is only where it starts.
    if (takenThumbnailPath().isEmpty())
        return QString();
    return lightPresetOfThumbnail(presetListWidget()->activeFilePath());
}

QVariantMap EditorPropertyLensFlare::presetControlValues() const
{
    return addLightGroupTypes(collectLightControlValues(m_controlList));
}

void EditorPropertyLensFlare::rebuildControls()
{
    const QString path = activePresetPath();
    // The same flare keeps its controls and the values set on them.
    if (path == m_controlsPath)
        return;
    clearLightControls(&m_controlWidgets);
    m_controlsPath = path;
    m_controlList = buildLightControlPanel(path, contentLayout(), &m_controlWidgets, this, SLOT(onValueChanged()), {});
    QCheckBox* tint = tintBox();
    CoColorButton* tintColor = tintColorButton();
    const bool tintBlocked = tint->blockSignals(true);
    const bool colourBlocked = tintColor->blockSignals(true);
    // Starts as the button's colour and is put back on the button only if the controls carry a
    // tint; otherwise the button turns white.
    QColor colour = tintColor->color();
    if (lightTintOfControls(m_controlList, &colour)) {
        tint->setChecked(true);
        tintColor->setColor(colour);
    } else {
        tint->setChecked(false);
        tintColor->setColor(Qt::white);
    }
    tint->blockSignals(tintBlocked);
    tintColor->blockSignals(colourBlocked);
    // Set here because the blocked toggled signal reaches no slot.
    tintColor->setVisible(tint->isChecked());
    separator()->setVisible(!m_controlList.isEmpty());
}
