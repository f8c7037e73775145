/*
 * Adds an inside switch, corner rounding with its own unit and a background brush to the four
 * margins of EditorMarginSidesPage. Changes of these controls go through the base class's
 * onValueChanged, which calls back ownValueChanged to adjust ranges or visibility before it asks
 * for the preview. loadActionProperty depends on its order: ranges for the photo, cleared sliders,
 * stored values, then the button states and one preview.
 */
#include "editor/distort/EditorPropertyMargin.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/distort/MarginPageSupport.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {

const QString kBackKey = QStringLiteral("Editor/Filter.MarginBack");

QString unitText(bool percent)
{
    return percent ? QStringLiteral(" (%)") : QStringLiteral(" (px)");
}

} // namespace

EditorPropertyMargin::EditorPropertyMargin(EditorArea* area, QWidget* parent)
    : EditorMarginSidesPage(area, parent, new FilterMarginWorker)
{
    setActionName(QStringLiteral("Margin"));
    QWidget* content = contentFrame();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_insideBox = new QCheckBox(tr("filteroption/insidemargin"), content);
    top->addWidget(m_insideBox, 1, Qt::AlignLeft);
    m_unit = makeUnitSwitch(content, true);
    top->addWidget(m_unit, 0, Qt::AlignRight);
    grid->addLayout(top, 0, 0, 1, 2);
    addSideRows(grid, content);

    m_roundUnit = makeUnitSwitch(content, true);
    // The margin rows take grid rows 1 to 5, so the rounding starts at row 6.
    grid->addWidget(m_roundUnit, 6, 1, Qt::AlignRight);
    grid->addWidget(MarginPage::rowIcon(content, QStringLiteral("editor_round")), 7, 0);
    m_roundPixel = makeSlider(content, tr("round"), unitText(false), 1000);
    m_roundPercentBox = makeSlider(content, tr("round"), unitText(true), 100);
    grid->addWidget(m_roundPixel, 7, 1);
    grid->addWidget(m_roundPercentBox, 7, 1);
    contentLayout()->addLayout(grid);

    auto* fillRow = new QHBoxLayout;
    fillRow->setContentsMargins(0, 0, 0, 0);
    m_fillButton = new BackgroundBrushButton(content, false, true);
    fillRow->addWidget(m_fillButton);
    fillRow->addSpacing(m_roundPercentBox->spinBoxAreaWidth());
    contentLayout()->addLayout(fillRow);

    addPageButtons();

    connect(m_insideBox, &QCheckBox::stateChanged, this, &EditorPropertyMargin::onValueChanged);
    // The unit switches are wired to clicked, which setChecked() does not emit, while the check
    // box's stateChanged does fire when code sets it. Loading therefore blocks signals and updates
    // the visibility itself.
    connect(m_unit, &QAbstractButton::clicked, this, &EditorPropertyMargin::onValueChanged);
    connect(m_roundUnit, &QAbstractButton::clicked, this, &EditorPropertyMargin::onValueChanged);
    connect(m_roundPixel, &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    connect(m_roundPercentBox, &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    connect(m_fillButton, &BackgroundBrushButton::brushChanged, this, &EditorPropertyMargin::onValueChanged);
    // Needs both unit switches and all the sliders, so it comes after they are created.
    updateUnitVisibility();
}

void EditorPropertyMargin::deactivate()
{
    // Saved on each close, cancel included; the next new edit starts with this brush.
    CoConfigStore::setValue(kBackKey, m_fillButton->brush());
    EditorMarginSidesPage::deactivate();
}

ActionProperty EditorPropertyMargin::buildActionProperty(bool)
{
    const bool roundPercent = m_roundUnit->isChecked();
    ActionProperty property(QStringLiteral("Margin"), QVariantMap());
    property.setText(tr("filter/margin"));
    property[QStringLiteral("inside")] = m_insideBox->isChecked();
    // Writes the unit and the four sides; the rounding has its own unit, so margins in percent can
    // go with a radius in pixels.
    writeSides(&property);
    property[QStringLiteral("roundPercent")] = roundPercent;
    property[QStringLiteral("round")] = (roundPercent ? m_roundPercentBox : m_roundPixel)->value();
    property[QStringLiteral("backgroundBrush")] = m_fillButton->brush();
    updateApplyEnabled(property.parameters());
    return property;
}

void EditorPropertyMargin::updateApplyEnabled(const QVariantMap& parameters)
{
    if (!applyButton())
        return;
    // With all margins and the rounding at 0 there is nothing to apply, whatever the brush or the
    // inside switch say. A history entry can still be applied with zeros, which takes its earlier
    // margins away.
    bool unchanged = true;
    for (const char* key : {"marginTop", "marginBottom", "marginLeft", "marginRight", "round"})
        unchanged = unchanged && MarginPage::storedInt(parameters.value(QLatin1String(key))) == 0;
    applyButton()->setEnabled(!unchanged || historyFlag());
}

void EditorPropertyMargin::loadActionProperty()
{
    // Hidden while a history entry is edited; applying shows the layer again.
    if (historyFlag())
        setObjectLayerVisible(false);
    const QSize size = sourceImageSize();
    const int w = size.width();
    const int h = size.height();
    blockChildSignals(this, true);
    m_roundPixel->setValue(0);
    m_roundPercentBox->setValue(0);
    // Half the longer side in pixels, and the longer side as a percentage of the shorter, at most
    // 500. A 4000 x 3000 photo gives 2000 px and 133 %; 8000 x 1000 would give 800 % and is held
    // at 500. Taking at least 1 for the shorter side avoids a division by zero.
    m_roundPixel->setRange(0, qRound(std::max(w, h) * 0.5));
    const int shorter = std::max(1, std::min(w, h));
    m_roundPercentBox->setRange(0, std::min(qRound(std::max(w, h) * 100.0 / shorter), 500));
    blockChildSignals(this, false);

    // Stands between two signal blocks because it lifts the block itself when it ends.
    limitPixelRanges();
    // Drops an offset left from before without moving any object, so that this edit starts from
    // zero.
    m_shift.forget();
    blockChildSignals(this, true);
    clearSides();
    // The last used brush comes first; stored parameters replace it below.
    m_fillButton->setBrush(CoConfigStore::value(kBackKey, QString()).toString());

    const QVariantMap parameters = actionProperty().parameters();
    if (!parameters.isEmpty()) {
        m_insideBox->setChecked(parameters.value(QStringLiteral("inside")).toBool());
        loadSides(parameters);
        const bool roundPercent = parameters.value(QStringLiteral("roundPercent")).toBool();
        m_roundUnit->setChecked(roundPercent);
        CoSliderBox* round = roundPercent ? m_roundPercentBox : m_roundPixel;
        const int storedRound = MarginPage::storedInt(parameters.value(QStringLiteral("round")));
        round->setValue(std::clamp(storedRound, 0, int(round->maximum())));
        m_fillButton->setBrush(parameters.value(QStringLiteral("backgroundBrush")).toString());
        // Finished runs do not move the objects of a history entry, so the shift is worked out
        // from its stored margins here.
        if (historyFlag())
            m_shift.moveTo(editorArea(), marginCentreShift(parameters, w, h));
    }
    blockChildSignals(this, false);

    // Called only for its side effect of enabling or disabling the apply button; the returned
    // property is dropped.
    buildActionProperty(false);
    updateUnitVisibility();
    requestPreview();
}

void EditorPropertyMargin::limitPixelRanges()
{
    const QSize size = sourceImageSize();
    // Half the shorter side, raised to 100 when the margins lie outside the photo. For 120 x 80
    // that is 40 with the inside switch on and 100 with it off; 4000 x 3000 gives 1500 either way.
    // The percent sliders keep their fixed range.
    int limit = std::min(size.width(), size.height()) / 2;
    if (!m_insideBox->isChecked())
        limit = std::max(limit, 100);
    limit = std::max(limit, 0);
    blockChildSignals(this, true);
    for (CoSliderBox* box : m_pixel)
        MarginPage::setClamped(box, limit);
    blockChildSignals(this, false);
}

void EditorPropertyMargin::updateUnitVisibility()
{
    const bool roundPercent = m_roundUnit->isChecked();
    m_roundPixel->setVisible(!roundPercent);
    m_roundPercentBox->setVisible(roundPercent);
    EditorMarginSidesPage::updateUnitVisibility();
}

void EditorPropertyMargin::ownValueChanged(QObject* from)
{
    // Switching inside on or off changes how far the pixel margins may go, so values above the new
    // limit are cut before the preview. The rounding sliders and the brush need no more than the
    // preview.
    if (from == m_insideBox)
        limitPixelRanges();
    else if (from == m_roundUnit)
        updateUnitVisibility();
}
