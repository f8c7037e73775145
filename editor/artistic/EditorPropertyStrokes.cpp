/*
 * Lets the user pick one of four drawing types and adjust the sliders that go with it, then runs
 * the worker with those values. For two of the types the stored amount is half of what the slider
 * shows, so buildActionProperty() and loadActionProperty() must convert in opposite directions.
 * The type also decides which sliders are visible, so updateVisibility() has to follow a change of
 * type. Results come back through processFinished() into m_result, which is what the apply button
 * works with.
 */
#include "editor/artistic/EditorPropertyStrokes.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/FilterStrokesWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// A stored value as a slider's integer: truncated, and kept within int for out-of-range numbers;
// what is no number keeps the fallback.
int storedInt(const QVariant& value, int fallback)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return int(std::clamp(v, -1e9, 1e9));
}

// Keeps the fraction that storedInt() would cut off. A crosshatch amount stored as 3.5 has to
// double to 7; truncated first, it would come back as 6.
double storedDouble(const QVariant& value, double fallback)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : fallback;
}

// Sprayed strokes and crosshatch store half the slider's amount.
bool halvesAmount(int type)
{
    // These are button ids: 0 is sprayed strokes, 1 is crosshatch. updateVisibility() uses the
    // same test to tell strokes from dabs, so a change here also shows or hides sliders.
    return type == 0 || type == 1;
}

// The value passed in serves as both the start and the default. Tracking is off because each
// valueChanged starts a run.
CoSliderBox* barSlider(const QString& label, int low, int high, int value, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setRange(low, high);
    box->setTracking(false);
    box->setDefaultValue(value);
    box->setValue(value);
    return box;
}

constexpr int DefaultAmount = 20;
constexpr int DefaultAngle = 135;
constexpr int DefaultThickness = 20;
constexpr int DefaultType = 1;

} // namespace

EditorPropertyStrokes::EditorPropertyStrokes(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterStrokesWorker)
{
    setActionName(QStringLiteral("Strokes"));
    contentLayout()->addWidget(new QLabel(text("type"), contentFrame()));
    auto* typeBox = new QVBoxLayout;
    typeBox->setMargin(0);
    typeBox->setSpacing(0);
    // Has to follow setMargin(), which sets all four margins and would wipe out the indent.
    typeBox->setContentsMargins(11, 0, 0, 0);
    m_types = new QButtonGroup(this);
    // Rows stand in display order, while the id is what gets stored. Rows can be moved, but a
    // changed id would make stored properties select another type.
    const struct {
        int id;
        const char* key;
    } types[] = {{1, "filter/crosshatch"}, {0, "filter/sprayedstrokes"}, {3, "object/circle"}, {2, "object/square"}};
    for (const auto& type : types) {
        auto* button = new QRadioButton(text(type.key), contentFrame());
        button->setCheckable(true);
        m_types->addButton(button, type.id);
        typeBox->addWidget(button);
    }
    m_types->button(DefaultType)->setChecked(true);
    contentLayout()->addLayout(typeBox);

    m_amount = barSlider(text("amount"), 1, 100, DefaultAmount, contentFrame());
    m_angle = barSlider(text("angle"), 0, 360, DefaultAngle, contentFrame());
    m_thickness = barSlider(text("thickness"), 0, 100, DefaultThickness, contentFrame());
    contentLayout()->addWidget(m_amount);
    contentLayout()->addWidget(m_angle);
    contentLayout()->addWidget(m_thickness);

    connect(m_types, &QButtonGroup::idClicked, this, &EditorPropertyStrokes::onValueChanged);
    for (CoSliderBox* box : {m_amount, m_angle, m_thickness})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyStrokes::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Cancel is connected under the same check as apply, so without an apply button neither
    // reaches onButtonClicked().
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyStrokes::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyStrokes::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyStrokes::~EditorPropertyStrokes()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyStrokes::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyStrokes::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

void EditorPropertyStrokes::updateVisibility()
{
    // Dabs have neither a direction nor a stroke width.
    const bool strokes = halvesAmount(m_types->checkedId());
    // Hidden sliders keep their values, and buildActionProperty() writes them for dabs as well.
    m_thickness->setVisible(strokes);
    m_angle->setVisible(strokes);
}

ActionProperty EditorPropertyStrokes::buildActionProperty(bool)
{
    const int type = m_types->checkedId();
    // With the slider at 7, crosshatch stores 3.5 and circle stores 7, so a change of type alone
    // alters the stored amount.
    double amount = m_amount->value();
    if (halvesAmount(type))
        amount /= 2;
    // Comes after the halving: slider value 1 gives 0.5 and passes untouched, and only zero or a
    // negative amount is replaced by 1.
    if (amount <= 0)
        amount = 1.0;
    // Thickness travels under the key "radius", and loadActionProperty() reads it back from there.
    ActionProperty property(QStringLiteral("Strokes"), {{QStringLiteral("type"), type},
                                                        {QStringLiteral("amount"), amount},
                                                        {QStringLiteral("angle"), m_angle->value()},
                                                        {QStringLiteral("radius"), m_thickness->value()}});
    property.setText(text("filter/brushstrokes"));
    return property;
}

void EditorPropertyStrokes::loadActionProperty()
{
    blockChildSignals(this, true);
    m_amount->setValue(DefaultAmount);
    m_angle->setValue(DefaultAngle);
    m_thickness->setValue(DefaultThickness);
    m_types->button(DefaultType)->setChecked(true);
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty()) {
        // Read ahead of the amount because it decides whether that is doubled. A missing or
        // unreadable type gives 0, which is sprayed strokes.
        const int type = values.value(QStringLiteral("type")).toInt();
        // The slider stops at its ends; what is no number keeps the default.
        const double amount = storedDouble(values.value(QStringLiteral("amount")), qQNaN());
        // NaN marks that there is no usable amount, since storedDouble() returns it only as the
        // fallback. A stored 10 puts the slider at 20 for crosshatch and at 10 for circle.
        if (!std::isnan(amount))
            m_amount->setValue(halvesAmount(type) ? amount * 2 : amount);
        m_angle->setValue(storedInt(values.value(QStringLiteral("angle")), DefaultAngle));
        m_thickness->setValue(storedInt(values.value(QStringLiteral("radius")), DefaultThickness));
        // A stored type the page does not offer keeps crosshatch.
        if (QAbstractButton* button = m_types->button(type))
            button->setChecked(true);
    }
    // Checking a button from code does not emit idClicked, so the sliders have to be matched to
    // the loaded type here.
    updateVisibility();
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyStrokes::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyStrokes::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyStrokes::onValueChanged()
{
    // Slider changes skip this, as they cannot alter which sliders apply. The sender is the group
    // and not the clicked button, because the connection is made on the group.
    if (sender() == m_types)
        updateVisibility();
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyStrokes::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
