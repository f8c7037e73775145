/*
 * Lets the user set the radius, the shape number, randomness and border of stained glass, and
 * reruns the shared glass worker on each change. All the controls lead to onValueChanged(), which
 * builds one action from their current state and passes it to processImage(). loadActionProperty()
 * restores the controls with signals blocked and then makes a single request itself. The processor
 * is started in startProcessing(), and processFinished() hands the image on to be kept in m_result
 * for the cancel and apply buttons.
 */
#include "editor/artistic/EditorPropertyStainedGlass.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterGlassWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/StoredValue.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

} // namespace

EditorPropertyStainedGlass::EditorPropertyStainedGlass(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterGlassWorker)
{
    setActionName(QStringLiteral("StainedGlass"));
    m_radius = new CoSliderBox(false, contentFrame());
    m_radius->setSliderType(CoSlider::Bar);
    m_radius->setLabel(text("radius"));
    m_radius->setRange(1, 100);
    m_radius->setTracking(false);
    m_radius->setDefaultValue(50);
    m_radius->setValue(50);
    contentLayout()->addWidget(m_radius);
    connect(m_radius, &CoSliderBox::valueChanged, this, &EditorPropertyStainedGlass::onValueChanged);

    auto* grid = new QGridLayout;
    m_number = new QComboBox(contentFrame());
    m_number->setEditable(false);
    // The item texts are the data: buildActionProperty() turns the current text into the number,
    // and loading selects by text. Each entry must therefore be a plain whole number.
    m_number->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")});
    WheelEventEater::instance()->attachComboBox(m_number);
    grid->addWidget(m_number, 0, 0);
    m_random = new QCheckBox(text("filteroption/randomize"), contentFrame());
    grid->addWidget(m_random, 1, 0, 1, 2);
    m_border = new QCheckBox(text("border"), contentFrame());
    grid->addWidget(m_border, 2, 0);
    contentLayout()->addLayout(grid);
    // currentIndexChanged also fires when code changes the selection, so setting this box during a
    // load relies on the signal block.
    connect(m_number, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertyStainedGlass::onValueChanged);
    // clicked reports user actions only; setChecked() does not emit it, so restoring the two
    // checkboxes could not start a run even unblocked.
    connect(m_random, &QCheckBox::clicked, this, &EditorPropertyStainedGlass::onValueChanged);
    connect(m_border, &QCheckBox::clicked, this, &EditorPropertyStainedGlass::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyStainedGlass::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyStainedGlass::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyStainedGlass::~EditorPropertyStainedGlass()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyStainedGlass::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyStainedGlass::deactivate()
{
    // Releases the page's hold on the last image, so the next activation does not begin with an
    // old result.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyStainedGlass::buildActionProperty(bool)
{
    // Type 1 asks the glass worker for stained glass, where the frosted page sends 0. With the
    // defaults set on load the action holds radius 50, number 6, random true and border true.
    ActionProperty property(QStringLiteral("StainedGlass"), {{QStringLiteral("type"), 1},
                                                             {QStringLiteral("radius"), m_radius->value()},
                                                             {QStringLiteral("number"), m_number->currentText().toInt()},
                                                             {QStringLiteral("random"), m_random->isChecked()},
                                                             {QStringLiteral("border"), m_border->isChecked()}});
    property.setText(text("filter/stainedglass"));
    return property;
}

void EditorPropertyStainedGlass::loadActionProperty()
{
    // Up to two changes each to the slider and the number box would otherwise start runs on
    // half-restored settings.
    blockChildSignals(this, true);
    m_radius->setValue(50);
    // Must come before the stored number is tried, since this is the choice that remains when the
    // stored one is not offered.
    m_number->setCurrentText(QStringLiteral("6"));
    m_random->setChecked(true);
    m_border->setChecked(true);
    // Lead lines stay on unless a stored action turned them off.
    m_border->hide();
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty()) {
        m_radius->setValue(StoredValue::truncated(values.value(QStringLiteral("radius")), 50));
        // A number the box does not offer leaves the current shape.
        m_number->setCurrentText(QString::number(values.value(QStringLiteral("number")).toInt()));
        // Unlike the number, a missing flag does not keep its default: it reads as false and
        // clears the checkbox. The same holds for the border below.
        m_random->setChecked(values.value(QStringLiteral("random")).toBool());
        m_border->setChecked(values.value(QStringLiteral("border")).toBool());
    }
    blockChildSignals(this, false);
    // Called after unblocking and regardless of what changed, so opening the page asks for a
    // result even when the controls already held these values.
    processImage(sourceImage(), buildActionProperty(false));
}

// Passes 0 for cancelable runs too, as the flag is ignored here.
void EditorPropertyStainedGlass::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyStainedGlass::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

// Shared by the slider, the number box and both checkboxes. It takes no argument and rereads all
// the controls, so it does not matter which one changed.
void EditorPropertyStainedGlass::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

// Depends on sender() to tell cancel from apply, so it works only as a slot triggered by one of
// those buttons.
void EditorPropertyStainedGlass::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
