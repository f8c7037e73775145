/*
 * Curves an image into one of seven 3D shapes, turns, shifts and lights it, and shows the outcome
 * in a preview. Opening the panel first asks for a scaled copy of the image, which becomes
 * m_source, and each render starts from that copy. A change to a control rebuilds m_action from
 * the widgets and calls scheduleProcess(); process() runs the 3DCurl worker, and its image comes
 * back through onProcessFinished() as m_result. Rotation is remembered per shape in m_rotation:
 * slider moves, preview drags and preparePanel() write it, and applyRotationMemory() puts it back
 * on the sliders. Accepting hands over an action built afresh from the controls.
 */
#include "editor/threed/Editor3DCurlPanel.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/HelpPage.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/threed/Editor3DPreviewWidget.h"
#include "editor/threed/Filter3DWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizeF>
#include <QMatrix4x4>
#include <QVector3D>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Width given to the control column. adjustContentSize() subtracts the same figure from the space
// it may use, so the two have to stay in step.
constexpr int kOptionWidth = 240;

// The mode doubles as the button id in m_shapeGroup and as the "mode" value written into the
// action.
struct ShapeEntry {
    int mode;
    const char* icon;
};

// Modes must run from FirstShape to LastShape without a gap: showShapeWidget() calls hide() on the
// widget of each mode in that range and would meet a null pointer for one left out here. The order
// decides the place in the button grid.
const ShapeEntry kShapes[] = {
    {10, "editor_3dplane_curling01"}, {11, "editor_3dplane_curling02"}, {12, "editor_3dplane_wave"},
    {13, "editor_3dplane_bend"},      {14, "editor_3dplane_dome"},      {15, "editor_3dplane_fold01"},
    {16, "editor_3dplane_fold02"},
};

// One slider of a shape: its label (a second key joins the first with ": "), its range with
// the middle stops, its value at start and after reset, and the parameter it writes.
struct SliderEntry {
    int mode;
    const char* label;
    const char* labelTail;
    double min;
    // Empty when the slider has no middle stops; addSlider() then uses the plain two-ended range.
    std::vector<double> stops;
    double max;
    double start;
    // May differ from start: mode 13 opens at 30 and goes to 50 on reset.
    double reset;
    // Unique only within one mode. "amount" serves modes 12 to 16 and "curlheight" both 10 and 11,
    // so a lookup needs the mode as well.
    const char* parameter;
};

// Built on the first call and shared afterwards. The labels are untranslated keys;
// buildShapeControls() passes them to tr(), so the context named in each entry has to match the
// class name. Rows of one mode appear in the panel in the order listed.
const std::vector<SliderEntry>& shapeSliders()
{
    static const std::vector<SliderEntry> entries = {
        {10, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.topleft"), nullptr, 0, {50}, 100, 50, 50, "curlpostl"},
        {10, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.topright"), nullptr, 0, {50}, 100, 50, 50, "curlpostr"},
        {10, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.bottomleft"), nullptr, 0, {50}, 100, 50, 50, "curlposbl"},
        {10, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.bottomright"), nullptr, 0, {50}, 100, 50, 50, "curlposbr"},
        {10, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "height"), nullptr, 0, {50}, 100, 50, 50, "curlheight"},
        {11, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.left"), QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), 0, {}, 100, 80, 0, "curlleftamount"},
        {11, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.left"), QT_TRANSLATE_NOOP("Editor3DCurlPanel", "filteroption/balance"), -100, {0}, 100, 50, 0, "curlleftlevel"},
        {11, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.right"), QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), 0, {}, 100, 0, 50, "curlrightamount"},
        {11, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "option/direction.right"), QT_TRANSLATE_NOOP("Editor3DCurlPanel", "filteroption/balance"), -100, {0}, 100, -100, 100, "curlrightlevel"},
        {11, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "height"), nullptr, 0, {50}, 100, 100, 100, "curlheight"},
        {12, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), nullptr, 0, {50}, 100, 50, 50, "amount"},
        {12, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "filteroption/amplitude"), nullptr, 0, {50}, 100, 50, 50, "amplitude"},
        {13, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), nullptr, -100, {-50, -30, 0, 30, 50}, 100, 30, 50, "amount"},
        {14, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), nullptr, -100, {-50, 0, 50}, 100, 50, 50, "amount"},
        {15, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), nullptr, -100, {-50, 0, 50}, 100, 50, 50, "amount"},
        {16, QT_TRANSLATE_NOOP("Editor3DCurlPanel", "amount"), nullptr, -100, {-50, 0, 50}, 100, 50, 50, "amount"},
    };
    return entries;
}

// buildAction() turns the chosen text back into a number with toInt(), so the entries must be
// plain whole numbers.
const char* const kFoldNumbers[] = {"2", "3", "4", "5", "6", "7", "8"};
// Has to be one of kFoldNumbers; a combo box that is not editable ignores a text it does not
// contain.
const QString kDefaultFoldNumber = QStringLiteral("3");

// A stored whole number kept inside [low, high]; NaN and infinity read as 0 before the clamp.
int storedInt(const QVariant& value, int low, int high)
{
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. With limits -1000 and 1000, 5000 gives 1000 and 12.7 gives 12; a missing value
    // reads as 0.
    double v = value.toDouble();
    if (!std::isfinite(v))
        v = 0.0;
    return int(std::clamp(v, double(low), double(high)));
}

QFrame* makeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

QString Editor3DCurlPanel::backgroundKey()
{
    return QStringLiteral("Editor/Filter.TransformBack");
}

// Builds the controls before connecting them, so the values set while building start no render.
// The workers are registered last, and the first image is requested only in preparePanel().
Editor3DCurlPanel::Editor3DCurlPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/3d"));
    m_preview = new Editor3DPreviewWidget(this);
    leftLayout()->addWidget(m_preview, 1);
    setContentMinimumWidth(kOptionWidth);

    // A layout that is not installed on a widget has no parent widget; the panel itself then
    // becomes the parent of the scroll area.
    QWidget* holder = controlLayout()->parentWidget() ? controlLayout()->parentWidget() : this;
    auto* scroll = new CoScrollArea(Qt::Vertical, holder);
    auto* column = new QFrame;
    column->setAttribute(Qt::WA_TranslucentBackground);
    column->setAutoFillBackground(false);
    column->setMinimumWidth(1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    buildShapeControls(column, layout);
    buildCommonControls(column, layout);
    layout->addStretch();
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    controlLayout()->addWidget(scroll, 1);

    // Holds the sliders of all shapes, hidden ones included, since the same list is used below to
    // connect them to onValueChanged().
    QList<CoSliderBox*> boxes;
    for (const ShapeControl& control : m_shapeControls)
        boxes << control.slider;
    boxes << m_rotateY << m_rotateX << m_rotateZ << m_distance << m_offsetX << m_offsetY << m_direction
          << m_intensity << m_shininess << m_lightness;
    CoSliderBox::alignSpinBoxWidths(boxes);

    // idClicked comes from a user's click and not from setChecked(), so choosing a shape in code
    // has to update the visible widget and the rotation sliders itself, as preparePanel() does.
    connect(m_shapeGroup, &QButtonGroup::idClicked, this, &Editor3DCurlPanel::onValueChanged);
    for (CoSliderBox* box : boxes)
        connect(box, &CoSliderBox::valueChanged, this, &Editor3DCurlPanel::onValueChanged);
    connect(m_numberBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Editor3DCurlPanel::onValueChanged);
    connect(m_backgroundButton, &BackgroundBrushButton::brushChanged, this, &Editor3DCurlPanel::onValueChanged);
    // The rotation is read from the finished drag before the commit schedules a render.
    connect(m_preview, &Editor3DPreviewWidget::commit, this, &Editor3DCurlPanel::onRotated);
    // Must stay after the onRotated connection: Qt calls directly connected slots in the order
    // they were connected.
    connect(m_preview, &Editor3DPreviewWidget::commit, this, &Editor3DCurlPanel::onCommit);
    connect(m_preview, &Editor3DPreviewWidget::changed, this, &Editor3DCurlPanel::onChanged);

    addCompareButton(false);
    addResetButton();
    addCancelButton();
    addApplyButton();
    connect(resetButton(), &QAbstractButton::clicked, this, &Editor3DCurlPanel::onReset);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &Editor3DCurlPanel::onAccepted);
    // Stays off until a setting is changed; onValueChanged() and onCommit() switch it on.
    resetButton()->setEnabled(false);
    auto* compare = new CompareButtonHelper(compareButton());
    compare->setParent(this);
    compare->addWidget(this);
    connect(compare, &CompareButtonHelper::pressed, this, &Editor3DCurlPanel::onComparePress);
    connect(compare, &CompareButtonHelper::released, this, &Editor3DCurlPanel::onCompareRelease);

    m_backgroundButton->setBrush(CoConfigStore::stringValue(backgroundKey(), QString()));

    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    // process() looks the worker up under this key, and buildAction() gives the action the same
    // name, by which onProcessFinished() recognises the result.
    workerSet()->insert(QStringLiteral("3DCurl"), new Filter3DWorker);
    clearRotationMemory();
    applyRotationMemory(0);
}

Editor3DCurlPanel::~Editor3DCurlPanel() = default;

CoSliderBox* Editor3DCurlPanel::addSlider(QWidget* parent, QVBoxLayout* layout, const QString& label, double min,
                                          const std::vector<double>& stops, double max, double value)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(true);
    box->setLabel(label);
    // The three-argument form takes the middle stops as well. The range is set before the value so
    // that the value meets its final limits.
    if (stops.empty())
        box->setRange(min, max);
    else
        box->setRange(min, stops, max);
    box->setValue(value);
    layout->addWidget(box);
    return box;
}

void Editor3DCurlPanel::buildShapeControls(QWidget* column, QVBoxLayout* layout)
{
    m_shapeGroup = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    int index = 0;
    for (const ShapeEntry& shape : kShapes) {
        auto* button = new CoIconButton(QString::fromLatin1(shape.icon), column);
        button->setCheckable(true);
        // The mode is the button's id, which is what lets currentMode() read the shape straight
        // from checkedId().
        m_shapeGroup->addButton(button, shape.mode);
        // Four buttons to a row: mode 15 is the sixth entry, index 5, and lands in row 1, column
        // 1.
        grid->addWidget(button, index / 4, index % 4);
        ++index;
    }
    m_shapeGroup->button(FirstShape)->setChecked(true);
    layout->addLayout(grid);

    // Each shape gets its own widget in the same column, and only the first starts visible.
    // Sliders of hidden shapes keep their values, so going back to a shape finds them as they were
    // left.
    for (const ShapeEntry& shape : kShapes) {
        auto* widget = new QWidget(column);
        auto* shapeLayout = new QVBoxLayout(widget);
        shapeLayout->setContentsMargins(0, 0, 0, 0);
        shapeLayout->setSpacing(6);
        // Mode 15 alone takes a count, so m_numberBox lives in its widget. The box still exists
        // whichever shape is shown, and onReset() relies on that.
        if (shape.mode == 15) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            m_numberBox = new QComboBox(widget);
            for (const char* number : kFoldNumbers)
                m_numberBox->addItem(QString::fromLatin1(number));
            m_numberBox->setCurrentText(kDefaultFoldNumber);
            row->addWidget(m_numberBox);
            row->addSpacing(70);
            shapeLayout->addLayout(row);
        }
        for (const SliderEntry& entry : shapeSliders()) {
            if (entry.mode != shape.mode)
                continue;
            QString label = tr(entry.label);
            if (entry.labelTail)
                label += QStringLiteral(": ") + tr(entry.labelTail);
            CoSliderBox* box = addSlider(widget, shapeLayout, label, entry.min, entry.stops, entry.max, entry.start);
            m_shapeControls.append({entry.mode, QString::fromLatin1(entry.parameter), box, entry.reset});
        }
        // Modes are offset by FirstShape here, whereas the rotation memory is indexed by the mode
        // itself.
        m_shapeWidgets[std::size_t(shape.mode - FirstShape)] = widget;
        layout->addWidget(widget);
        widget->setVisible(shape.mode == FirstShape);
    }
}

void Editor3DCurlPanel::buildCommonControls(QWidget* column, QVBoxLayout* layout)
{
    layout->addWidget(new QLabel(tr("rotate/rotate") + QLatin1Char(':'), column));
    // "X" turns the page about the vertical axis, which is the model's rotateY.
    m_rotateY = addSlider(column, layout, QStringLiteral("X"), -180, {0}, 180, 0);
    m_rotateX = addSlider(column, layout, QStringLiteral("Y"), -180, {0}, 180, 0);
    m_rotateZ = addSlider(column, layout, QStringLiteral("Z"), -180, {0}, 180, 0);
    m_distance = addSlider(column, layout, tr("distance"), 0, {50}, 100, 0);
    // Hidden but still in use: preparePanel() loads a stored distance into it and buildAction()
    // writes it back, so editing an existing action keeps its distance until a reset sets it to 0.
    m_distance->hide();
    layout->addWidget(new QLabel(tr("offset") + QLatin1Char(':'), column));
    m_offsetX = addSlider(column, layout, QStringLiteral("X"), -100, {0}, 100, 0);
    m_offsetY = addSlider(column, layout, QStringLiteral("Y"), -100, {0}, 100, 0);
    layout->addWidget(new QLabel(tr("filter/lights") + QLatin1Char(':'), column));
    m_direction = addSlider(column, layout, tr("filteroption/direction"), -180, {0}, 180, 0);
    m_intensity = addSlider(column, layout, tr("filteroption/intensity"), 0, {50}, 100, 50);
    m_shininess = addSlider(column, layout, tr("filteroption/shininess"), 0, {150}, 300, 150);
    layout->addWidget(makeLine(column));
    layout->addSpacing(8);
    m_lightness = addSlider(column, layout, tr("color/lightness"), 10, {50}, 100, 50);
    m_backgroundButton = new BackgroundBrushButton(column, false, true);
    m_backgroundButton->setLabelVisible(false);
    layout->addWidget(m_backgroundButton);
}

QWidget* Editor3DCurlPanel::shapeWidget(int mode) const
{
    if (mode < FirstShape || mode > LastShape)
        return nullptr;
    return m_shapeWidgets[std::size_t(mode - FirstShape)];
}

// Finds a slider by mode and parameter together, as several modes share parameter names; null when
// the pair does not exist.
CoSliderBox* Editor3DCurlPanel::shapeSlider(int mode, const QString& parameter) const
{
    for (const ShapeControl& control : m_shapeControls) {
        if (control.mode == mode && control.parameter == parameter)
            return control.slider;
    }
    return nullptr;
}

int Editor3DCurlPanel::currentMode() const
{
    // checkedId() is -1 when no button is checked; that case falls back to the first shape, so
    // callers may use the result as an index without checking it.
    const int id = m_shapeGroup->checkedId();
    return id >= FirstShape && id <= LastShape ? id : FirstShape;
}

// Hides the other shapes before showing the chosen one, so the column does not hold two sets of
// sliders at once.
void Editor3DCurlPanel::showShapeWidget(int mode)
{
    for (int m = FirstShape; m <= LastShape; ++m) {
        if (m != mode)
            shapeWidget(m)->hide();
    }
    if (QWidget* widget = shapeWidget(mode))
        widget->show();
}

void Editor3DCurlPanel::clearRotationMemory()
{
    for (auto& row : m_rotation)
        row.fill(0);
    for (auto& row : m_rotationLimit)
        row.fill(0);
}

// Puts the remembered rotation of one shape on the three shared sliders. Rows are indexed by the
// mode number itself, so ModeCount has to be greater than LastShape.
void Editor3DCurlPanel::applyRotationMemory(int mode)
{
    if (mode < 0 || mode >= ModeCount)
        return;
    // The order X, Y, Z fixes the first index of m_rotation as 0, 1, 2; onValueChanged(),
    // onRotated() and preparePanel() write by the same numbering.
    CoSliderBox* const sliders[3] = {m_rotateX, m_rotateY, m_rotateZ};
    for (int axis = 0; axis < 3; ++axis) {
        // A limit of 0 stands for the full -180 to 180. The sign is dropped, so 60 and -60 both
        // give -60 to 60.
        const int limit = m_rotationLimit[std::size_t(axis)][std::size_t(mode)] == 0
                              ? 180
                              : std::abs(m_rotationLimit[std::size_t(axis)][std::size_t(mode)]);
        // Without the block, setting a slider would reach onValueChanged(), which would enable the
        // reset button and schedule a render for each axis.
        const QSignalBlocker block(sliders[axis]);
        // Range first, so the remembered value is not measured against the limits of the shape
        // shown before.
        sliders[axis]->setRange(-limit, double(0), limit);
        sliders[axis]->setValue(m_rotation[std::size_t(axis)][std::size_t(mode)]);
    }
}

QVariantMap Editor3DCurlPanel::lightsParameters() const
{
    // Nested under "lights" in the action. The lightness slider is stored as "brightness", and
    // preparePanel() reads it back under that key.
    return {{QStringLiteral("brightness"), m_lightness->value()},
            {QStringLiteral("direction"), m_direction->value()},
            {QStringLiteral("intensity"), m_intensity->value()},
            {QStringLiteral("shininess"), m_shininess->value()}};
}

// Takes a fresh snapshot of the controls into m_action and starts nothing itself; callers follow
// it with scheduleProcess() or, on accept, with setActionProperty().
void Editor3DCurlPanel::buildAction()
{
    const int mode = currentMode();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), mode);
    parameters.insert(QStringLiteral("distance"), m_distance->value());
    parameters.insert(QStringLiteral("rotateX"), m_rotateX->value());
    parameters.insert(QStringLiteral("rotateY"), m_rotateY->value());
    parameters.insert(QStringLiteral("rotateZ"), m_rotateZ->value());
    parameters.insert(QStringLiteral("offsetX"), m_offsetX->value());
    parameters.insert(QStringLiteral("offsetY"), m_offsetY->value());
    parameters.insert(QStringLiteral("lights"), lightsParameters());
    for (const ShapeControl& control : m_shapeControls) {
        // Only the current shape's sliders are written. Without this test the "amount" of a later
        // mode would overwrite that of the chosen one in the map.
        if (control.mode == mode)
            parameters.insert(control.parameter, control.slider->value());
    }
    if (mode == 15)
        parameters.insert(QStringLiteral("number"), m_numberBox->currentText().toInt());
    parameters.insert(QStringLiteral("backgroundBrush"), m_backgroundButton->brush());
    m_action = ActionProperty(QStringLiteral("3DCurl"), parameters);
}

// Loads the action being edited, if there is one, and asks for the scaled image. With no stored
// parameters the controls keep the values they were built with.
void Editor3DCurlPanel::preparePanel()
{
    const QVariantMap initial = initialActionProperty().parameters();
    // Keeps the loading below from reaching onValueChanged(), which would enable reset and
    // schedule renders from half-loaded settings before m_source has arrived.
    blockChildSignals(this, true);
    if (!initial.isEmpty()) {
        const int stored = storedInt(initial.value(QStringLiteral("mode")), -1000, 1000);
        // A mode without a button (the panel never writes one) opens the corner curl and
        // takes only the common settings.
        const bool known = stored >= FirstShape && stored <= LastShape;
        const int mode = known ? stored : FirstShape;
        m_shapeGroup->button(mode)->setChecked(true);
        // A missing key reads as 0, not as the slider's start value.
        const auto number = [&initial](const char* key) { return initial.value(QLatin1String(key)).toDouble(); };
        m_distance->setValue(number("distance"));
        m_rotateX->setValue(number("rotateX"));
        m_rotateY->setValue(number("rotateY"));
        m_rotateZ->setValue(number("rotateZ"));
        // The memory must be filled as well as the sliders, because applyRotationMemory() at the
        // end sets the sliders from it and would otherwise turn them back to 0. Only whole degrees
        // are kept.
        m_rotation[0][std::size_t(mode)] = m_rotateX->intValue();
        m_rotation[1][std::size_t(mode)] = m_rotateY->intValue();
        m_rotation[2][std::size_t(mode)] = m_rotateZ->intValue();
        m_offsetX->setValue(number("offsetX"));
        m_offsetY->setValue(number("offsetY"));
        const QVariantMap lights = initial.value(QStringLiteral("lights")).toMap();
        m_lightness->setValue(lights.value(QStringLiteral("brightness")).toDouble());
        m_direction->setValue(lights.value(QStringLiteral("direction")).toDouble());
        m_intensity->setValue(lights.value(QStringLiteral("intensity")).toDouble());
        m_shininess->setValue(lights.value(QStringLiteral("shininess")).toDouble());
        if (known) {
            for (const ShapeControl& control : m_shapeControls) {
                if (control.mode == mode)
                    control.slider->setValue(initial.value(control.parameter).toDouble());
            }
            if (mode == 15) {
                // findText() compares text, so a stored 4.0 has to become "4" to match. A missing
                // count reads as 0, which is not in the list.
                const int index = m_numberBox->findText(
                    QString::asprintf("%d", storedInt(initial.value(QStringLiteral("number")), -1, 1000)));
                // A count the box does not offer leaves the box as it was.
                if (index >= 0)
                    m_numberBox->setCurrentIndex(index);
            }
        }
        m_backgroundButton->setBrush(initial.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    // Loading ran with signals blocked, so the visible shape and its rotation are brought into
    // line by hand.
    showShapeWidget(currentMode());
    applyRotationMemory(currentMode());
    // Ended by hideWaiting() once the scaled image arrives in onProcessFinished().
    showWaiting(true);

    startScaledPreview(kOptionWidth);
}

// Sorts results by action name. The scaled image is kept as the source and leads to the first
// render, so the effect shows before any control is touched; a 3DCurl image is kept as the result
// for the compare button.
void Editor3DCurlPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_source = image;
        m_preview->setImage(m_source);
        buildAction();
        scheduleProcess();
        hideWaiting();
    } else if (actionProperty.name() == QLatin1String("3DCurl")) {
        m_result = image;
        m_preview->setImage(m_result);
        finishProcess();
    }
}

void Editor3DCurlPanel::process()
{
    // "display" goes into a separate action for the preview. onAccepted() rebuilds m_action from
    // the controls, so the accepted action does not carry the flag.
    ActionProperty run = m_action;
    run.insert({{QStringLiteral("display"), true}});
    // Starts from m_source and not from m_result, so successive changes replace each other instead
    // of adding up.
    processor()->process(workerSet()->worker(QStringLiteral("3DCurl")), m_source, run, 0, 0, 100);
}

// Shared by the shape buttons, sliders, count box and background button. It tells them apart
// through sender(), which is valid only while a signal is being delivered, so a direct call would
// skip the rotation and shape branches.
void Editor3DCurlPanel::onValueChanged()
{
    QObject* from = sender();
    if (from == m_rotateX || from == m_rotateY || from == m_rotateZ) {
        const std::size_t mode = std::size_t(currentMode());
        const std::size_t axis = from == m_rotateX ? 0 : from == m_rotateY ? 1 : 2;
        // Stored at once under the current shape: turn mode 10 by 30, visit mode 12, and mode 10
        // shows 30 again on return.
        m_rotation[axis][mode] = static_cast<CoSliderBox*>(from)->intValue();
    } else if (from == m_shapeGroup) {
        const int mode = currentMode();
        showShapeWidget(mode);
        applyRotationMemory(mode);
        buildAction();
        scheduleProcess();
        // Returns before the reset button is enabled, so choosing another shape does not count as
        // a change to reset; onReset() keeps the chosen shape too.
        return;
    }
    if (!resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    buildAction();
    scheduleProcess();
}

// Turns a finished drag into whole degrees added to rotateX and rotateY: a drag as long as the
// longer side of the preview size gives 45. With size 400x200, rotateZ 0 and direction (100, -40),
// x gives 11.25, cut to 11 for rotateY, and y gives -4.5, cut to -4 for rotateX.
void Editor3DCurlPanel::onRotated()
{
    const QVariantMap state = m_preview->dragState();
    const QSizeF size = state.value(QStringLiteral("size")).toSizeF();
    const QPointF direction = state.value(QStringLiteral("direction")).toPointF();
    // The drag is read in the page's own frame, so a turned page turns about its own axes.
    QMatrix4x4 turn;
    // With rotateZ at 90, the direction (100, -40) becomes (40, 100), so the same drag adds 4 to
    // rotateY and 11 to rotateX.
    turn.rotate(float(m_rotateZ->value()), 0.0f, 0.0f, 1.0f);
    const QVector3D turned3 = turn.map(QVector3D(float(direction.x()), float(direction.y()), 0.0f));
    const QPointF turned(turned3.x(), turned3.y());
    const double span = std::max(size.width(), size.height());
    // Written as a negated comparison so that a NaN span is refused along with zero. Leaving here
    // keeps the rotation unchanged; onCommit() still runs for the same drag.
    if (!(span > 0.0) || !std::isfinite(turned.x()) || !std::isfinite(turned.y()))
        return;
    // Stops at the slider's limits instead of wrapping round: 175 plus 11 gives 180 on a full
    // range.
    const auto clampTo = [](const CoSliderBox* box, double value) {
        return int(std::clamp(value, box->minimum(), box->maximum()));
    };
    const int rotateX = clampTo(m_rotateX, double(int(m_rotateX->value())) + double(int(turned.y() * 45.0 / span)));
    const int rotateY = clampTo(m_rotateY, double(int(m_rotateY->value())) + double(int(turned.x() * 45.0 / span)));
    const std::size_t mode = std::size_t(currentMode());
    // Written directly because the sliders are set below with their signals blocked, so
    // onValueChanged() does not record the new angles.
    m_rotation[0][mode] = rotateX;
    m_rotation[1][mode] = rotateY;
    {
        const QSignalBlocker blockX(m_rotateX);
        const QSignalBlocker blockY(m_rotateY);
        m_rotateX->setValue(rotateX);
        m_rotateY->setValue(rotateY);
    }
    buildAction();
    scheduleProcess();
}

void Editor3DCurlPanel::onCommit()
{
    if (sender() == m_preview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    buildAction();
    scheduleProcess();
}

void Editor3DCurlPanel::onChanged()
{
    // Drags are taken when they end.
}

void Editor3DCurlPanel::onSliderBoxChanged(double value)
{
    Q_UNUSED(value);
    buildAction();
    scheduleProcess();
}

void Editor3DCurlPanel::onCheckBoxToggled(bool checked)
{
    Q_UNUSED(checked);
    buildAction();
    scheduleProcess();
}

void Editor3DCurlPanel::onHelpButtonClicked()
{
    openHelpPage(QStringLiteral("editor_3d"));
}

// Restores the settings of all shapes, not only the visible one, but leaves the chosen shape as it
// is.
void Editor3DCurlPanel::onReset()
{
    resetButton()->setEnabled(false);
    clearRotationMemory();
    // Sets the rotation sliders from the cleared memory, which is why they are missing from the
    // list of values below.
    applyRotationMemory(currentMode());
    // Blocking turns the many changes into a single render and keeps onValueChanged() from
    // enabling the reset button again.
    blockChildSignals(this, true);
    for (const ShapeControl& control : m_shapeControls)
        control.slider->setValue(control.resetValue);
    m_numberBox->setCurrentText(kDefaultFoldNumber);
    m_distance->setValue(0);
    m_offsetX->setValue(0);
    m_offsetY->setValue(0);
    m_direction->setValue(0);
    m_intensity->setValue(50);
    m_shininess->setValue(150);
    m_lightness->setValue(50);
    // Returns to the brush last saved by panelFinished(), which need not be a fixed default.
    m_backgroundButton->setBrush(CoConfigStore::stringValue(backgroundKey(), QString()));
    blockChildSignals(this, false);
    buildAction();
    scheduleProcess();
}

void Editor3DCurlPanel::onComparePress()
{
    showCompareLabel(m_preview);
    m_preview->showImage(m_source);
}

void Editor3DCurlPanel::onCompareRelease()
{
    hideCompareLabel();
    // Before the first render has finished there is no result, and the source image stays on show.
    if (!m_result.isNull())
        m_preview->showImage(m_result);
}

void Editor3DCurlPanel::onAccepted()
{
    // Reads the controls again so the accepted action holds their latest values, whether or not a
    // scheduled render has run. It must be set before accept().
    buildAction();
    setActionProperty(m_action);
    accept();
}

// Fits the preview's width to the image but always takes the full height. For a maximum of
// 1000x600 and a 400x300 source, 760 is left beside the controls, the image scales to 760x570, and
// the preview becomes 760x600. A source not yet loaded has size 0x0, which scaled() answers with
// the whole 760x600.
void Editor3DCurlPanel::adjustContentSize(const QSize& maximum)
{
    const int w = std::max(100, maximum.width() - kOptionWidth);
    const QSize scaled = m_source.size().scaled(QSize(w, std::max(0, maximum.height())), Qt::KeepAspectRatio);
    m_preview->setFixedSize(std::max(100, scaled.width()), std::max(0, maximum.height()));
}

void Editor3DCurlPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    // Saved on cancel as well as on apply, so the next panel opened without stored parameters
    // starts with this background.
    CoConfigStore::setValue(backgroundKey(), m_backgroundButton->brush());
}
