/*
 * Runs a page whose two strength sliders are linked: moving the first carries the brighten slider
 * along at a remembered distance, and moving the brighten slider sets a new distance. Every change
 * ends in one processImage call with a property built from the controls, to which the base class
 * adds the map values. A successful run stores both the image and a cleaned copy of its property,
 * so that the two belong together.
 */
#include "editor/color/EditorPropertyMagicColor.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterMagicColorWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A stored value as a whole number; missing or unreadable ones give the default.
double storedValue(const ActionProperty& stored, const char* key, double fallback)
{
    // The ok flag catches values that do not convert, and isfinite catches NaN and infinity. The
    // clamp keeps the int cast defined, and the cast drops the fraction, so 62.9 becomes 62.
    bool ok = false;
    const double v = stored.valueOr(QLatin1String(key), fallback).toDouble(&ok);
    return ok && std::isfinite(v) ? double(int(std::clamp(v, -1e6, 1e6))) : fallback;
}

} // namespace

EditorPropertyMagicColor::EditorPropertyMagicColor(EditorArea* area, QWidget* parent)
    : EditorHazeMapPage(area, parent, new FilterMagicColorWorker)
{
    setActionName(QStringLiteral("MagicColor"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_magic = addBox(layout, content, tr("filter/magiccolor"), 0, 100, 50);
    m_brighten = addBox(layout, content,
                        tr("filter/magiccolor") + QStringLiteral(" (") + tr("filter/brighten") + QStringLiteral(")"),
                        0, 100, 50);
    m_skinTones = new QCheckBox(tr("filteroption/protectskintones"), content);
    m_skinTones->setChecked(true);
    layout->addWidget(m_skinTones);
    m_sharpen = new QCheckBox(tr("filter/sharpen"), content);
    layout->addWidget(m_sharpen);
    addMapBoxes(layout, content);
    QList<CoSliderBox*> boxes{m_magic, m_brighten, m_tolerance};
    // m_cutoff exists only when addMapBoxes has created it. Without it, the sharpen and tolerance
    // controls are hidden but still exist, so the rest of the page can read and set them without a
    // check.
    if (m_cutoff) {
        boxes << m_cutoff;
    } else {
        m_sharpen->hide();
        m_tolerance->hide();
    }
    for (CoSliderBox* box : boxes)
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyMagicColor::onValueChanged);
    // This signal only moves the brighten slider; valueChanged above is what starts a run.
    connect(m_magic, &CoSliderBox::temporaryValueChanged, this, &EditorPropertyMagicColor::onDrkSliderChanged);
    connect(m_skinTones, &QCheckBox::stateChanged, this, &EditorPropertyMagicColor::onValueChanged);
    connect(m_sharpen, &QCheckBox::stateChanged, this, &EditorPropertyMagicColor::onValueChanged);
    CoSliderBox::alignSpinBoxWidths(boxes);

    addPageButtons();
}

FilterMagicColorWorker* EditorPropertyMagicColor::worker() const
{
    // The cast holds because the constructor passes a FilterMagicColorWorker to the base class.
    return static_cast<FilterMagicColorWorker*>(m_worker);
}

ActionProperty EditorPropertyMagicColor::buildActionProperty(bool)
{
    // The keys differ from the member names: "smooth" carries the sharpen box, and
    // loadActionProperty reads it back under the same key.
    ActionProperty property(QStringLiteral("MagicColor"),
                            {{"amountDrk", m_magic->value()},
                             {"amountBrt", m_brighten->value()},
                             {"skintones", m_skinTones->isChecked()},
                             {"smooth", m_sharpen->isChecked()}});
    addMapValues(&property);
    property.setText(tr("filter/magiccolor"));
    // Building the property also updates the Apply button. It is disabled only when both sliders
    // are at 0 and historyFlag() is not set.
    if (applyButton())
        applyButton()->setEnabled(historyFlag() || int(m_magic->value()) != 0 || int(m_brighten->value()) != 0);
    return property;
}

void EditorPropertyMagicColor::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    m_linkOffset = 0;
    // Without the block, each setter below could reach onValueChanged, starting extra runs and
    // changing the link between the sliders before all values are in place.
    blockChildSignals(this, true);
    m_magic->setValue(50);
    m_brighten->setValue(50);
    m_tolerance->setValue(40);
    m_skinTones->setChecked(true);
    m_sharpen->setChecked(false);
    if (m_cutoff)
        m_cutoff->setValue(100);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        // The defaults set above stay in force for an action without parameters; otherwise each
        // missing key falls back to the same default.
        m_magic->setValue(storedValue(stored, "amountDrk", 50));
        m_brighten->setValue(storedValue(stored, "amountBrt", 50));
        m_tolerance->setValue(storedValue(stored, "tolerance", 40));
        m_skinTones->setChecked(stored.valueOr(QStringLiteral("skintones"), true).toBool());
        m_sharpen->setChecked(stored.valueOr(QStringLiteral("smooth"), false).toBool());
    }
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyMagicColor::processFinished(const QImage& image, const ActionProperty& property, int filterResult)
{
    // Any other code leaves the last good image, its property and the preview as they were.
    if (filterResult == 0) {
        // Works on a copy because the property arrives as a const reference. The cache entry is
        // removed and the mode emptied, so resultProperty() does not pass on those settings of the
        // run.
        ActionProperty handed = property;
        handed.remove(QStringLiteral("useCache"));
        handed[QStringLiteral("mode")] = QString();
        m_resultProperty = handed;
        m_result = image;
        setPreviewImage(image);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyMagicColor::followMagicColor()
{
    // Blocked so that the follower's own change does not come back as a user move and overwrite
    // m_linkOffset.
    const QSignalBlocker quiet(m_brighten);
    // With magic at 70 and brighten at 40 the offset is 30, so magic 90 gives brighten 60. Magic
    // 20 would give -10 and is held at 0; the offset itself stays 30, so going back to 70 restores
    // 40.
    m_brighten->setValue(std::clamp(int(m_magic->value()) - m_linkOffset, 0, 100));
}

void EditorPropertyMagicColor::onValueChanged()
{
    QObject* from = sender();
    if (from == m_magic)
        followMagicColor();
    else if (from == m_brighten)
        m_linkOffset = int(m_magic->value()) - int(m_brighten->value());
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyMagicColor::onDrkSliderChanged()
{
    // Only the brighten slider follows while dragging; the run waits for the release.
    followMagicColor();
}
