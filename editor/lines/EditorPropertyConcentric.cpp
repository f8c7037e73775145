/*
 * Adds two radius sliders and a centre picker to the shared line pattern page. A change in one of
 * the three goes to the base's onValueChanged; buildActionProperty then lets the base fill in its
 * values and adds these three. Loading runs the other way, through the hooks clearOwnValues,
 * loadOwnValues and startFirstPreview, which the base calls in that order.
 */
#include "editor/lines/EditorPropertyConcentric.h"

#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/lines/FilterConcentricWorker.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int DefaultType = 0; // "circle"
constexpr int TypeCount = 5;
constexpr double DefaultInnerRadius = 30;
constexpr double DefaultOuterRadius = 100;

// The default type is an index into the lettered types, so it must stay below the type count: here
// 0, out of 0 to 4.
EditorLinePatternPage::Setup concentricSetup()
{
    EditorLinePatternPage::Setup setup;
    setup.actionName = QStringLiteral("Concentric");
    setup.textKey = "filter/concentric";
    setup.effect = LineEffectTypes::Concentric;
    setup.typeCount = TypeCount;
    setup.defaultType = DefaultType;
    return setup;
}

} // namespace

EditorPropertyConcentric::EditorPropertyConcentric(EditorArea* area, QWidget* parent)
    : EditorLinePatternPage(area, parent, new FilterConcentricWorker, concentricSetup())
{
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();
    m_innerRadius = LinePageControls::addSlider(layout, content, tr("filteroption/innerradius"), 1, 30, 100);
    m_outerRadius = LinePageControls::addSlider(layout, content, tr("filteroption/outerradius"), 1, 30, 100);

    QHBoxLayout* patternRow = addFillAndPatternRow(0, 0);
    // Rows of buttons end where the sliders' bars end.
    patternRow->addSpacing(spinAreaWidth());

    m_point = LinePageControls::makePointFrame(content);
    layout->addWidget(m_point);

    // This wires the shared controls only, so the page's own sliders and picker are connected
    // below.
    finishControls();
    for (CoSliderBox* box : {m_innerRadius, m_outerRadius})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyConcentric::onValueChanged);
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorPropertyConcentric::onValueChanged);
    {
        // The sliders are already connected, so without the blocker setting the defaults would ask
        // for previews while the page is still being built.
        ChildSignalBlocker blocker(this);
        m_innerRadius->setValue(DefaultInnerRadius);
        m_outerRadius->setValue(DefaultOuterRadius);
    }
}

void EditorPropertyConcentric::deactivate()
{
    m_point->reset();
    EditorLinePatternPage::deactivate();
}

ActionProperty EditorPropertyConcentric::buildActionProperty(bool final)
{
    ActionProperty property = EditorLinePatternPage::buildActionProperty(final);
    // These three keys are the ones loadOwnValues reads; a renamed key would lose the value in
    // actions already stored.
    property[QStringLiteral("innerRadius")] = m_innerRadius->value();
    property[QStringLiteral("outerRadius")] = m_outerRadius->value();
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorPropertyConcentric::clearOwnValues()
{
    // A fresh page starts from the centre, not from a point an earlier action left behind.
    m_point->setPointMap(QVariantMap());
}

void EditorPropertyConcentric::loadOwnValues(const QVariantMap& saved)
{
    using LinePatternRender::wholeValue;
    // The limits repeat the 1 to 100 given to the sliders in the constructor; change both
    // together.
    m_innerRadius->setValue(wholeValue(saved, QStringLiteral("innerRadius"), 1, 100));
    m_outerRadius->setValue(wholeValue(saved, QStringLiteral("outerRadius"), 1, 100));
    m_point->setPointMap(LinePageControls::safePointMap(saved.value(QStringLiteral("pointparameters"))));
}

void EditorPropertyConcentric::startFirstPreview()
{
    // The frame lays out and reports a change, which asks for the first preview.
    m_point->setImage(sourceImage());
}

void EditorPropertyConcentric::resetControls()
{
    EditorLinePatternPage::resetControls();
    // With the signals blocked no preview follows from here, so asking for one is left to the
    // caller. The picked centre is not touched by this override.
    ChildSignalBlocker blocker(this);
    m_innerRadius->setValue(DefaultInnerRadius);
    m_outerRadius->setValue(DefaultOuterRadius);
}
