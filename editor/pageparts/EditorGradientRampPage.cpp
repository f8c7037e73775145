/*
 * Adds a style, an angle, a scale and a centre point to the gradient page. The constructor fills
 * the grid's rows, finishPage creates the point frame below them, and buildActionProperty appends
 * the four extra values to those of the base. The point frame exists only after finishPage, so the
 * page must call it before it can be previewed, started or deactivated.
 */
#include "editor/pageparts/EditorGradientRampPage.h"

#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QGridLayout>
#include <QLabel>

#include <vector>

EditorGradientRampPage::EditorGradientRampPage(EditorArea* area, QWidget* parent, FilterWorker* worker,
                                               const Setup& setup)
    : EditorGradientPageBase(area, parent, worker, setup)
{
    QWidget* content = contentFrame();
    m_grid->addWidget(new QLabel(tr("type"), content), 0, 0);
    m_style = new CoGradientStyleButton(content);
    m_grid->addWidget(m_style, 0, 1);
    connect(m_style, &CoGradientStyleButton::styleChanged, this, &EditorGradientRampPage::onSliderBoxValueChanged);

    addGradientRows(1);

    m_angle = new CoSliderBox(false, content);
    m_angle->setSliderType(CoSlider::Bar);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(-180, std::vector<double>{-135, -90, -45, 0, 45, 90, 135}, 180);
    m_angle->setValue(0);
    m_scale = new CoSliderBox(false, content);
    m_scale->setSliderType(CoSlider::Bar);
    m_scale->setLabel(tr("scale"));
    m_scale->setRange(10, 100, 150);
    m_scale->setValue(100);
    // Row 0 holds the style, and addGradientRows(1) took rows 1 and 2. Angle and scale get 3 and
    // 4, which leaves row 5 for the opacity box.
    int row = 3;
    for (CoSliderBox* box : {m_angle, m_scale}) {
        box->setTracking(true);
        m_grid->addWidget(box, row++, 0, 1, 2);
        connect(box, &CoSliderBox::valueChanged, this, &EditorGradientRampPage::onSliderBoxValueChanged);
    }
    addOpacityBox(row);
    CoSliderBox::alignSpinBoxWidths({m_angle, m_scale, m_opacity});
}

void EditorGradientRampPage::finishPage()
{
    m_point = new EditorPointSelectFrame(contentFrame());
    m_point->setPointMode(0);
    m_point->setContinuousUpdate(true);
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorGradientRampPage::onValueChanged);
    finishGradientPage(m_point);
}

void EditorGradientRampPage::deactivate()
{
    m_point->reset();
    EditorGradientPageBase::deactivate();
}

ActionProperty EditorGradientRampPage::buildActionProperty(bool final)
{
    ActionProperty property = EditorGradientPageBase::buildActionProperty(final);
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("scale")] = m_scale->value();
    property[QStringLiteral("style")] = m_style->styleName();
    // m_point is null until finishPage has run, so no property may be built earlier.
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorGradientRampPage::resetRamp()
{
    resetGradientControls();
    m_style->setStyle(0);
    m_angle->setValue(0);
    // Enabled by hand: with signals blocked, setStyle doesn't reach onSliderBoxValueChanged, and
    // an angle box disabled by the radial style would stay so under style 0.
    m_angle->setEnabled(true);
    m_scale->setValue(100);
    m_scale->setEnabled(true);
}

void EditorGradientRampPage::startFirstPreview()
{
    // No preview is requested here. The frame's changed signal goes to onValueChanged, which
    // requests it with a point already in place.
    m_point->setImage(sourceImage());
}

void EditorGradientRampPage::onSliderBoxValueChanged()
{
    // Style 1 turns the angle box off and any other turns it on. The box keeps its value while
    // disabled, and buildActionProperty still writes that value.
    if (sender() == m_style)
        m_angle->setEnabled(m_style->style() != RadialStyle);
    EditorGradientPageBase::onSliderBoxValueChanged();
}
