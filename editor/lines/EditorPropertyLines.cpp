/*
 * Adds an angle slider and a line cap box to the shared line pattern page. The base page handles
 * the types, the fill and the preview; the overrides here call it first where they extend its
 * work, then deal with the two extra values. Whichever way the type changes, the angle slider's
 * visibility has to be brought in line with it.
 */
#include "editor/lines/EditorPropertyLines.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "editor/lines/FilterLinesWorker.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The number is a button id, so it must stay below TypeCount; ids run from 0 to 5.
constexpr int DefaultType = 3; // "backslash"
constexpr int TypeCount = 6;
constexpr double DefaultAngle = 30;
const QString DefaultCap = QStringLiteral("square");

EditorLinePatternPage::Setup linesSetup()
{
    EditorLinePatternPage::Setup setup;
    setup.actionName = QStringLiteral("Lines");
    setup.textKey = "filter/lines";
    setup.effect = LineEffectTypes::Lines;
    setup.typeCount = TypeCount;
    setup.defaultType = DefaultType;
    return setup;
}

} // namespace

EditorPropertyLines::EditorPropertyLines(EditorArea* area, QWidget* parent)
    : EditorLinePatternPage(area, parent, new FilterLinesWorker, linesSetup())
{
    QWidget* content = contentFrame();
    m_angle = LinePageControls::addSlider(contentLayout(), content, tr("angle"), -90, 0, 90);
    // Four equal parts of travel: -90 to -45, -45 to 0, 0 to 45, 45 to 90.
    m_angle->setRange(-90, {-45, 0, 45}, 90);

    QHBoxLayout* boxRow = addFillAndPatternRow(2, 6);
    m_cap = new LineCapComboBox(content);
    WheelEventEater::instance()->attachComboBox(m_cap);
    boxRow->addWidget(m_cap, 1);
    // Rows of buttons and boxes end where the sliders' bars end.
    boxRow->addSpacing(spinAreaWidth());

    finishControls();
    connect(m_angle, &CoSliderBox::valueChanged, this, &EditorPropertyLines::onValueChanged);
    connect(m_cap, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorPropertyLines::onValueChanged);
    {
        // Both boxes are already connected, so their first values are set with signals blocked to
        // avoid preview requests from a page still being built.
        ChildSignalBlocker blocker(this);
        m_angle->setValue(DefaultAngle);
        m_cap->setCurrentIndex(m_cap->findData(DefaultCap));
    }
    updateAngleVisibility();
}

ActionProperty EditorPropertyLines::buildActionProperty(bool final)
{
    // The base fills in the shared values and the two own keys are added to them. The angle is
    // written even while its slider is hidden.
    ActionProperty property = EditorLinePatternPage::buildActionProperty(final);
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("cap")] = m_cap->currentData().toString();
    return property;
}

void EditorPropertyLines::loadOwnValues(const QVariantMap& saved)
{
    m_angle->setValue(LinePatternRender::wholeValue(saved, QStringLiteral("angle"), -90, 90));
    // A value a box does not offer leaves it where it is.
    const int cap = m_cap->findData(saved.value(QStringLiteral("cap")).toString());
    // findData() gives -1 for an unknown or missing cap, and setting that index would leave the
    // box with no selection.
    if (cap >= 0)
        m_cap->setCurrentIndex(cap);
}

void EditorPropertyLines::startFirstPreview()
{
    // The slider has to match the checked type before the page is first shown with its values.
    updateAngleVisibility();
    EditorLinePatternPage::startFirstPreview();
}

void EditorPropertyLines::resetControls()
{
    // The base goes first, so that the type is settled when the visibility is updated below. The
    // cap is not touched and keeps its choice.
    EditorLinePatternPage::resetControls();
    {
        ChildSignalBlocker blocker(this);
        m_angle->setValue(DefaultAngle);
    }
    updateAngleVisibility();
}

void EditorPropertyLines::updateAngleVisibility()
{
    // Ids 3 to 5 show the slider. Ids 0 to 2 hide it, and so does -1, which the group reports when
    // no button is checked.
    m_angle->setVisible(typeGroup()->checkedId() > 2);
}
