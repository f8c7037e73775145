/*
 * Lets the user pose one of eight 3D shapes and renders a preview of it. preparePanel() restores a
 * stored action, shrinks the photo to what the screen can show and leads to onProcessFinished(),
 * which builds the first action and schedules a render. After that, a changed control or a
 * finished drag rebuilds m_action from the widgets, process() runs it on the shrunken copy, and
 * onAccepted() hands over that same action. Turns are kept per shape in m_rotations, from which
 * the sliders are reloaded. Titles and axes cross over: m_rotateY holds the turn about X,
 * m_rotateX the one about Y.
 */
#include "editor/threed/Editor3DPanel.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/WheelEventEater.h"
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
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Width reserved for the control column. preparePanel() takes it off the screen width and
// adjustContentSize() off the offered width, so that preview and column fit side by side.
constexpr int kControlWidth = 240;
constexpr double kPi = 3.14159265358979323846;

// Row numbers of m_rotations, whose columns are the shape types. Code reaches a row as CurrentX +
// axis or LimitX + axis with axis 0 to 2, so each trio must stay consecutive and in the order X,
// Y, Z.
enum RotationRow { CurrentX = 0, CurrentY = 1, CurrentZ = 2, LimitX = 3, LimitY = 4, LimitZ = 5 };

// Order of the buttons in the grid. The type itself becomes the button's id, so moving an entry
// changes only where its button sits, provided kTypeIcons is reordered with it.
const int kTypes[] = {Editor3DPanel::GalleryWrap, Editor3DPanel::Sphere, Editor3DPanel::Cube,
                      Editor3DPanel::Torus,       Editor3DPanel::Cone,   Editor3DPanel::Teapot,
                      Editor3DPanel::Badge,       Editor3DPanel::Square};
const char* const kTypeIcons[] = {"editor_3dobject_gallerywrap", "editor_3dobject_sphere", "editor_3dobject_cube",
                                  "editor_3dobject_torus",       "editor_3dobject_cone",   "editor_3dobject_teapot",
                                  "editor_3dobject_badge",       "editor_3dobject_square"};

// A whole number from a stored action: not a number reads as 0, and the value is kept inside
// [lo, hi] before it becomes an int.
int storedInt(const QVariant& value, int lo, int hi)
{
    const double v = value.toDouble();
    if (!std::isfinite(v))
        return std::clamp(0, lo, hi);
    // Clamped while still a double, because converting a double that an int cannot hold is
    // undefined: 1e12 with hi = 180 gives 180.
    return int(std::clamp(v, double(lo), double(hi)));
}

// A stored number for a slider, which keeps it in its own range.
double storedValue(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

CoSliderBox* makeSlider(QWidget* parent, const QString& title, double minimum, double maximum, double value)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(title);
    box->setTracking(true);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// The centre is a stop between the two ends and need not be their mean: lightness uses 10, 50 and
// 100, whose mean is 55.
CoSliderBox* makeSlider(QWidget* parent, const QString& title, double minimum, double centre, double maximum,
                        double value)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(title);
    box->setTracking(true);
    box->setRange(minimum, centre, maximum);
    box->setValue(value);
    return box;
}

QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Wraps controls in one widget so that a single hide() or show() switches them together. The
// layout comes back through the pointer; buildControls() reuses one variable for three groups, so
// each group has to be filled before the next call.
QWidget* makeGroup(QWidget* parent, QVBoxLayout** layout)
{
    auto* group = new QWidget(parent);
    *layout = new QVBoxLayout(group);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(6);
    return group;
}

} // namespace

QString Editor3DPanel::backgroundKey()
{
    return QStringLiteral("Editor/Filter.TransformBack");
}

Editor3DPanel::Editor3DPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/3d"));
    m_preview = new Editor3DPreviewWidget(this);
    leftLayout()->addWidget(m_preview, 1);
    setContentMinimumWidth(kControlWidth);

    buildControls();
    m_cubeGroup->hide();
    m_heightGroup->hide();
    // Starts with the brush that panelFinished() saved last time. The change signal is connected
    // further down, so loading it triggers no render; a stored action can still replace it in
    // preparePanel().
    m_backgroundButton->setBrush(CoConfigStore::stringValue(backgroundKey(), QString()));

    addCompareButton(false);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // Stays disabled until a control other than the shape buttons or the cube type changes, or
    // until a drag on the preview is committed.
    resetButton()->setEnabled(false);
    connect(resetButton(), &QAbstractButton::clicked, this, &Editor3DPanel::onReset);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &Editor3DPanel::onAccepted);
    auto* compare = new CompareButtonHelper(compareButton());
    compare->setParent(this);
    compare->addWidget(this);
    connect(compare, &CompareButtonHelper::pressed, this, &Editor3DPanel::onComparePress);
    connect(compare, &CompareButtonHelper::released, this, &Editor3DPanel::onCompareRelease);

    const QList<CoSliderBox*> sliders = {m_thickness, m_round,     m_height,    m_rotateX,   m_rotateY,
                                         m_rotateZ,   m_distance,  m_offsetX,   m_offsetY,   m_direction,
                                         m_intensity, m_shininess, m_lightness};
    for (CoSliderBox* box : sliders)
        connect(box, &CoSliderBox::valueChanged, this, &Editor3DPanel::onValueChanged);
    // buttonClicked comes from clicks, not from setChecked(), so checking a button in
    // buildControls() or preparePanel() does not reach onValueChanged().
    connect(m_typeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &Editor3DPanel::onValueChanged);
    connect(m_cubeType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Editor3DPanel::onValueChanged);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &Editor3DPanel::onValueChanged);
    connect(m_backgroundButton, &BackgroundBrushButton::brushChanged, this, &Editor3DPanel::onValueChanged);
    connect(m_preview, &Editor3DPreviewWidget::changed, this, &Editor3DPanel::onChanged);
    // Qt calls slots in the order of their connection: onRotated() first turns the drag into new
    // angles, then onCommit() enables the reset button and rebuilds the action with those angles
    // already in place.
    connect(m_preview, &Editor3DPreviewWidget::commit, this, &Editor3DPanel::onRotated);
    connect(m_preview, &Editor3DPreviewWidget::commit, this, &Editor3DPanel::onCommit);

    // The keys have to equal the action names: process() looks its worker up by the name of the
    // action, and onProcessFinished() tells the two kinds of result apart by it.
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("3D"), new Filter3DWorker);

    // The tables must be filled first, since the sliders take both range and value from them. The
    // panel thus opens with the gallery wrap at 40 and 40 degrees, limited to 40 either way.
    resetRotationTables();
    applyRotationLimits(GalleryWrap);
}

Editor3DPanel::~Editor3DPanel() = default;

void Editor3DPanel::buildControls()
{
    m_controlColumn = new QWidget(contentFrame());
    auto* columnLayout = new QVBoxLayout(m_controlColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new CoScrollArea(Qt::Vertical, m_controlColumn);
    auto* frame = new QFrame;
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    frame->setMinimumWidth(1);
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(6);

    m_typeGroup = new QButtonGroup(this);
    auto* typeGrid = new QGridLayout;
    typeGrid->setContentsMargins(0, 0, 0, 0);
    typeGrid->setSpacing(0);
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        auto* button = new CoIconButton(QString::fromLatin1(kTypeIcons[i]), frame);
        button->setCheckable(true);
        m_typeGroup->addButton(button, kTypes[i]);
        // Four buttons to a row: index 5, the teapot, lands in row 1, column 1.
        typeGrid->addWidget(button, i / 4, i % 4);
    }
    m_typeGroup->button(GalleryWrap)->setChecked(true);
    layout->addLayout(typeGrid);

    QVBoxLayout* groupLayout = nullptr;
    m_thicknessGroup = makeGroup(frame, &groupLayout);
    m_thickness = makeSlider(m_thicknessGroup, tr("thickness"), 10, 100, 50);
    groupLayout->addWidget(m_thickness);
    layout->addWidget(m_thicknessGroup);

    m_cubeGroup = makeGroup(frame, &groupLayout);
    auto* cubeRow = new QHBoxLayout;
    cubeRow->setContentsMargins(0, 0, 0, 0);
    cubeRow->setSpacing(0);
    m_cubeType = new QComboBox(m_cubeGroup);
    // The item data equals the index, 0 to 3, while the text counts from 1. The data is what goes
    // into the action as "cubetype".
    for (int i = 0; i < 4; ++i)
        m_cubeType->addItem(tr("type") + QStringLiteral(" %1").arg(i + 1), i);
    WheelEventEater::instance()->attachComboBox(m_cubeType);
    m_colorButton = new CoColorButton(m_cubeGroup);
    m_colorButton->setAlphaEnabled(true);
    m_colorButton->setTracking(true);
    m_colorButton->setColor(QColor(255, 255, 255, 255));
    m_colorButton->hide();
    // Stands in for the colour button whenever that is hidden. Both have the stretch 25, so the
    // combo box keeps its width when showColorButton() swaps them.
    m_colorSpacer = new QWidget(m_cubeGroup);
    cubeRow->addWidget(m_cubeType, 70);
    cubeRow->addWidget(m_colorButton, 25);
    cubeRow->addWidget(m_colorSpacer, 25);
    groupLayout->addLayout(cubeRow);
    m_round = makeSlider(m_cubeGroup, tr("round"), 0, 30, 0);
    groupLayout->addWidget(m_round);
    layout->addWidget(m_cubeGroup);

    m_heightGroup = makeGroup(frame, &groupLayout);
    m_height = makeSlider(m_heightGroup, tr("height"), 0, 50, 100, 50);
    groupLayout->addWidget(m_height);
    layout->addWidget(m_heightGroup);

    layout->addWidget(makeSeparator(frame));
    layout->addWidget(new QLabel(tr("rotate/rotate") + QStringLiteral(":"), frame));
    // The slider titled "X" turns the object about its Y axis and the one titled "Y" about X:
    // each names the direction in which a drag moves.
    m_rotateX = makeSlider(frame, QStringLiteral("X"), -180, 0, 180, 0);
    m_rotateY = makeSlider(frame, QStringLiteral("Y"), -180, 0, 180, 0);
    m_rotateZ = makeSlider(frame, QStringLiteral("Z"), -180, 0, 180, 0);
    m_distance = makeSlider(frame, tr("distance"), 0, 50, 100, 0);
    // Hidden, yet still part of the action: its value is restored, reset and written as "distance"
    // like the others.
    m_distance->hide();
    for (CoSliderBox* box : {m_rotateX, m_rotateY, m_rotateZ, m_distance})
        layout->addWidget(box);

    layout->addWidget(makeSeparator(frame));
    layout->addWidget(new QLabel(tr("offset") + QStringLiteral(":"), frame));
    m_offsetX = makeSlider(frame, QStringLiteral("X"), -100, 0, 100, 0);
    m_offsetY = makeSlider(frame, QStringLiteral("Y"), -100, 0, 100, 0);
    layout->addWidget(m_offsetX);
    layout->addWidget(m_offsetY);

    layout->addWidget(makeSeparator(frame));
    layout->addWidget(new QLabel(tr("filter/lights") + QStringLiteral(":"), frame));
    m_direction = makeSlider(frame, tr("filteroption/direction"), -180, 0, 180, 0);
    m_intensity = makeSlider(frame, tr("filteroption/intensity"), 0, 50, 100, 50);
    m_shininess = makeSlider(frame, tr("filteroption/shininess"), 0, 150, 300, 150);
    for (CoSliderBox* box : {m_direction, m_intensity, m_shininess})
        layout->addWidget(box);
    layout->addWidget(makeSeparator(frame));
    layout->addSpacing(8);
    m_lightness = makeSlider(frame, tr("color/lightness"), 10, 50, 100, 50);
    layout->addWidget(m_lightness);

    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->setContentsMargins(0, 0, 0, 0);
    backgroundRow->setSpacing(0);
    m_backgroundButton = new BackgroundBrushButton(frame, false, true);
    m_backgroundButton->setLabelVisible(false);
    backgroundRow->addWidget(m_backgroundButton, 1);
    // Leaves as much room on the right as the spin box area of a slider takes, so the button ends
    // where the slider bars do.
    backgroundRow->addSpacing(m_lightness->spinBoxAreaWidth());
    layout->addLayout(backgroundRow);
    layout->addStretch();

    CoSliderBox::alignSpinBoxWidths({m_thickness, m_round, m_height, m_rotateX, m_rotateY, m_rotateZ, m_distance,
                                     m_offsetX, m_offsetY, m_direction, m_intensity, m_shininess, m_lightness});
    scroll->setWidget(frame);
    scroll->setWidgetResizable(true);
    columnLayout->addWidget(scroll);
    controlLayout()->addWidget(m_controlColumn, 1);
}

// Gives a type that can be used as a column of m_rotations at once: when no button is checked the
// group reports -1, and the gallery wrap is returned instead.
int Editor3DPanel::checkedType() const
{
    const int id = m_typeGroup->checkedId();
    return id >= 0 && id < TypeCount ? id : GalleryWrap;
}

// Puts the turns and limits of all shapes back to their starting values, not just those of the
// current one. The sliders don't follow by themselves; applyRotationLimits() has to be called
// afterwards.
void Editor3DPanel::resetRotationTables()
{
    for (auto& row : m_rotations)
        std::fill(std::begin(row), std::end(row), 0);
    struct Initial {
        int type, x, y, z, limit, zLimit;
    };
    // Columns are type, turn about X, Y and Z, the limit shared by X and Y, and the limit for Z.
    // The torus, for example, starts tilted by -60 about X and may turn the full 180 either way.
    static const Initial initial[] = {
        {GalleryWrap, 40, 40, 0, 40, 180}, {Sphere, 0, 0, 0, 180, 180}, {Cube, 45, 45, 0, 90, 180},
        {Torus, -60, 0, 0, 180, 180},      {Cone, 0, 0, 0, 180, 180},   {Teapot, 0, 0, 0, 180, 180},
        {Badge, 0, 0, 0, 90, 180},         {Square, 0, 0, 0, 40, 180},
    };
    for (const Initial& row : initial) {
        m_rotations[CurrentX][row.type] = row.x;
        m_rotations[CurrentY][row.type] = row.y;
        m_rotations[CurrentZ][row.type] = row.z;
        m_rotations[LimitX][row.type] = row.limit;
        m_rotations[LimitY][row.type] = row.limit;
        m_rotations[LimitZ][row.type] = row.zLimit;
    }
}

// Loads the three rotation sliders with the range and the remembered turn of one shape. It is the
// way from the table to the sliders; onValueChanged() and onRotated() write the other way.
void Editor3DPanel::applyRotationLimits(int type)
{
    if (type < 0 || type >= TypeCount)
        return;
    // In the order of the table rows, X, Y, Z, which is why m_rotateY comes first: it carries the
    // turn about the X axis.
    CoSliderBox* const boxes[3] = {m_rotateY, m_rotateX, m_rotateZ};
    for (int axis = 0; axis < 3; ++axis) {
        CoSliderBox* box = boxes[axis];
        // A signal from here would reach onValueChanged(), which stores the slider's value for the
        // checked shape. Going from a sphere at 120 to a cube limited to 90, the squeezed value
        // could overwrite the cube's own turn before it is read.
        const bool wasBlocked = box->blockSignals(true);
        const int stored = m_rotations[LimitX + axis][type];
        // A limit of 0 means that none is set, so the slider gets the full half turn each way.
        const int limit = stored == 0 ? 180 : stored;
        box->setRange(-limit, 0, limit);
        box->setValue(m_rotations[CurrentX + axis][type]);
        box->blockSignals(wasBlocked);
    }
}

// Brings the controls in line with the checked shape. All three groups are hidden first, so shapes
// without options of their own, such as the sphere or the torus, end up showing none.
void Editor3DPanel::updateTypeOptions()
{
    const int type = checkedType();
    applyRotationLimits(type);
    m_thicknessGroup->hide();
    m_cubeGroup->hide();
    m_heightGroup->hide();
    if (type == GalleryWrap)
        m_thicknessGroup->show();
    else if (type == Cube)
        m_cubeGroup->show();
    else if (type == Cone)
        m_heightGroup->show();
}

// Exactly one of the two is visible at a time, which keeps the row's layout steady.
void Editor3DPanel::showColorButton(bool show)
{
    m_colorButton->setVisible(show);
    m_colorSpacer->setVisible(!show);
}

// Restores the starting values but keeps the chosen shape and the background brush. It neither
// rebuilds the action nor renders; onReset() does both once it returns.
void Editor3DPanel::resetControls()
{
    const int type = checkedType();
    resetRotationTables();
    applyRotationLimits(type);
    const QList<QWidget*> blocked = {m_cubeType,  m_thickness, m_round,     m_height,    m_distance,
                                     m_offsetX,   m_offsetY,   m_lightness, m_direction, m_intensity,
                                     m_shininess, m_colorButton};
    // Without this each setValue() below would run onValueChanged(), rebuild the action from
    // half-reset controls and enable the reset button that onReset() has just disabled.
    for (QWidget* widget : blocked)
        widget->blockSignals(true);
    m_cubeType->setCurrentIndex(0);
    m_thickness->setValue(50);
    m_round->setValue(0);
    m_height->setValue(50);
    m_distance->setValue(0);
    m_offsetX->setValue(0);
    m_offsetY->setValue(0);
    m_lightness->setValue(50);
    m_direction->setValue(0);
    m_intensity->setValue(50);
    m_shininess->setValue(150);
    m_colorButton->setColor(QColor(255, 255, 255, 255));
    showColorButton(false);
    for (QWidget* widget : blocked)
        widget->blockSignals(false);
}

void Editor3DPanel::preparePanel()
{
    // Keeps the restore below from looking like user input: no action is built from a half-filled
    // panel and the reset button stays disabled.
    blockChildSignals(this, true);
    const QVariantMap initial = initialActionProperty().parameters();
    if (!initial.isEmpty()) {
        // A type without a button (a hand-edited or foreign macro) falls back to the gallery wrap.
        const int stored = storedInt(initial.value(QStringLiteral("mode")), -1, TypeCount);
        QAbstractButton* button = m_typeGroup->button(stored);
        if (!button)
            button = m_typeGroup->button(GalleryWrap);
        button->setChecked(true);
        const int type = checkedType();
        m_distance->setValue(storedValue(initial.value(QStringLiteral("distance"))));
        // The type's limits decide what the sliders can show: keep the stored turns inside them.
        const char* const keys[3] = {"rotateX", "rotateY", "rotateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            const int stored = m_rotations[LimitX + axis][type];
            const int limit = stored == 0 ? 180 : stored;
            // The turns go into the table rather than straight into the sliders, because
            // updateTypeOptions() reloads the sliders from it later. A stored 75 for a gallery
            // wrap, limited to 40, becomes 40.
            m_rotations[CurrentX + axis][type] =
                storedInt(initial.value(QString::fromLatin1(keys[axis])), -limit, limit);
        }
        applyRotationLimits(type);
        m_offsetX->setValue(storedValue(initial.value(QStringLiteral("offsetX"))));
        m_offsetY->setValue(storedValue(initial.value(QStringLiteral("offsetY"))));
        const QVariantMap lights = initial.value(QStringLiteral("lights")).toMap();
        // A key missing from the stored lights reads as 0, not as the value a fresh panel starts
        // with.
        m_lightness->setValue(storedValue(lights.value(QStringLiteral("brightness"))));
        m_direction->setValue(storedValue(lights.value(QStringLiteral("direction"))));
        m_intensity->setValue(storedValue(lights.value(QStringLiteral("intensity"))));
        m_shininess->setValue(storedValue(lights.value(QStringLiteral("shininess"))));
        if (type == GalleryWrap) {
            m_thickness->setValue(storedValue(initial.value(QStringLiteral("thickness"))));
        } else if (type == Cube) {
            m_round->setValue(storedValue(initial.value(QStringLiteral("roundness"))));
            // Numbers outside 0 to 3 are clamped to -1 or 4, which no item carries, so findData()
            // returns -1 and the box keeps its current entry.
            const int index = m_cubeType->findData(storedInt(initial.value(QStringLiteral("cubetype")), -1, 4));
            if (index >= 0)
                m_cubeType->setCurrentIndex(index);
            const QColor color = qvariant_cast<QColor>(initial.value(QStringLiteral("color")));
            if (color.isValid())
                m_colorButton->setColor(color);
            showColorButton(m_cubeType->currentData().toInt() == 3);
        } else if (type == Cone) {
            m_height->setValue(storedValue(initial.value(QStringLiteral("height"))));
        }
        m_backgroundButton->setBrush(initial.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    // Also needed without a stored action: it shows the option group that belongs to the checked
    // shape.
    updateTypeOptions();
    // Ended by onProcessFinished() as soon as the scaled copy is there, whichever of the two ways
    // below delivers it.
    showWaiting(true);

    const QImage image = currentImage();
    QWidget* parent = parentWidget() ? parentWidget() : this;
    QScreen* screen = parent->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    const double dpr = ::devicePixelRatio(parent->window());
    // Room for the preview in device pixels: a 1920 x 1080 screen at ratio 1 leaves 1680 x 1080
    // beside the controls.
    const QSize room(int((screenSize.width() - kControlWidth) * dpr), int(screenSize.height() * dpr));
    if (image.width() <= room.width() && image.height() <= room.height()) {
        // A photo that already fits is used as it is. Calling the handler with a made-up "Scale"
        // result sends it down the same path as a scaled one.
        onProcessFinished(image, ActionProperty(QStringLiteral("Scale"), QVariantMap()), 0);
        return;
    }
    // Only reached when the photo is too large, so this never enlarges. With room for 1680 x 1080,
    // a 6000 x 4000 photo becomes 1620 x 1080.
    const QSize size = image.size().scaled(room, Qt::KeepAspectRatio);
    processor()->process(workerSet()->worker(QStringLiteral("Scale")), image,
                         ActionProperty(QStringLiteral("Scale"), {{QStringLiteral("size"), size}}), 0, 0, 100);
}

void Editor3DPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_previewSource = image;
        m_preview->setImage(image);
        // The action has to exist before the render is scheduled, because process() runs whatever
        // m_action holds.
        updateActionProperty();
        scheduleProcess();
        hideWaiting();
    } else if (actionProperty.name() == QLatin1String("3D")) {
        // Kept so that onCompareRelease() can bring the render back without running the worker
        // again.
        m_lastResult = image;
        m_preview->setImage(image);
        finishProcess();
    }
}

void Editor3DPanel::process()
{
    // "display" is added to a copy. m_action must stay without it, since onAccepted() hands that
    // one over as the final action.
    ActionProperty run = m_action;
    run.insert({{QStringLiteral("display"), true}});
    processor()->process(workerSet()->worker(run.name()), m_previewSource, run, 0, 0, 100);
}

QVariantMap Editor3DPanel::lightsParameters() const
{
    return {{QStringLiteral("brightness"), m_lightness->value()},
            {QStringLiteral("direction"), m_direction->value()},
            {QStringLiteral("intensity"), m_intensity->value()},
            {QStringLiteral("shininess"), m_shininess->value()}};
}

// Rebuilds m_action from scratch out of the widgets, so no parameter of a previously chosen shape
// survives. Thickness, cube options and height are written only for the shape they belong to.
// preparePanel() reads the same keys back, so a key renamed here has to be renamed there too.
void Editor3DPanel::updateActionProperty()
{
    m_action = ActionProperty();
    m_action.setName(QStringLiteral("3D"));
    const int type = checkedType();
    QVariantMap parameters{
        {QStringLiteral("mode"), type},
        {QStringLiteral("distance"), m_distance->value()},
        {QStringLiteral("rotateX"), m_rotateY->value()},
        {QStringLiteral("rotateY"), m_rotateX->value()},
        {QStringLiteral("rotateZ"), m_rotateZ->value()},
        {QStringLiteral("offsetX"), m_offsetX->value()},
        {QStringLiteral("offsetY"), m_offsetY->value()},
        {QStringLiteral("lights"), lightsParameters()},
    };
    if (type == GalleryWrap) {
        parameters.insert(QStringLiteral("thickness"), m_thickness->value());
    } else if (type == Cube) {
        parameters.insert(QStringLiteral("roundness"), m_round->value());
        parameters.insert(QStringLiteral("cubetype"), m_cubeType->currentData().toInt());
        parameters.insert(QStringLiteral("color"), m_colorButton->color());
    } else if (type == Cone) {
        parameters.insert(QStringLiteral("height"), m_height->value());
    }
    parameters.insert(QStringLiteral("backgroundBrush"), m_backgroundButton->brush());
    m_action.setParameters(parameters);
}

void Editor3DPanel::rebuildAndSchedule()
{
    updateActionProperty();
    scheduleProcess();
}

// Shared slot of the sliders, buttons and pickers; the sender decides what has to happen before
// the action is rebuilt. A rotation slider first stores its turn in whole degrees for the current
// shape, so that it is still there after switching to another shape and back.
void Editor3DPanel::onValueChanged()
{
    QObject* from = sender();
    const int type = checkedType();
    if (from == m_rotateY) {
        m_rotations[CurrentX][type] = truncatedToInt(m_rotateY->value());
    } else if (from == m_rotateX) {
        m_rotations[CurrentY][type] = truncatedToInt(m_rotateX->value());
    } else if (from == m_rotateZ) {
        m_rotations[CurrentZ][type] = truncatedToInt(m_rotateZ->value());
    } else if (from == m_cubeType) {
        showColorButton(m_cubeType->currentIndex() == 3);
        rebuildAndSchedule();
        return;
    } else if (from == m_typeGroup) {
        // The click has already checked the new button, so this loads the new shape's turns. It
        // has to come before the rebuild, or the action would combine the new shape with the old
        // angles.
        updateTypeOptions();
        rebuildAndSchedule();
        return;
    }
    if (!resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    rebuildAndSchedule();
}

// Converts the finished drag into turns about X and Y, adds them to the current ones and writes
// the sums to both the table and the sliders.
void Editor3DPanel::onRotated()
{
    const QVariantMap state = m_preview->dragState();
    const QSizeF size = state.value(QStringLiteral("size")).toSizeF();
    const QPointF direction = state.value(QStringLiteral("direction")).toPointF();
    // The drag is measured on the screen, while the shape may be turned about Z. Rotating the
    // vector back by that angle gives its parts along the shape's own axes: at Z = 90, a drag of
    // (100, 0) becomes dx = 0, dy = -100.
    const double theta = m_rotateZ->value() * kPi / 180.0;
    const double dx = direction.x() * std::cos(theta) + direction.y() * std::sin(theta);
    const double dy = -direction.x() * std::sin(theta) + direction.y() * std::cos(theta);
    const double length = std::max(size.width(), size.height());
    // A drag over an empty result has no scale to measure it by: it turns nothing.
    auto turn = [length](double d) {
        // Written as a negation so that a length that is not a number fails the test as well.
        if (!(length >= 1.0) || !std::isfinite(d))
            return 0;
        // Dragging across the whole longer side turns by 45 degrees; a drag of 200 over a side of
        // 600 gives 15. The clamp keeps the conversion to int within range.
        return int(std::clamp(d * 45.0 / length, -360.0, 360.0));
    };
    const int type = checkedType();
    // Both sliders are set together below. Unblocked, each would call onValueChanged() and rebuild
    // the action, the first time with only one of the angles updated.
    const bool blockedY = m_rotateY->blockSignals(true);
    const bool blockedX = m_rotateX->blockSignals(true);
    // A vertical drag turns about X, a horizontal one about Y. The slider's range is the shape's
    // limit, so a cube at 80 dragged by another 20 stops at 90.
    const int rotateX = std::clamp(truncatedToInt(m_rotateY->value()) + turn(dy), int(m_rotateY->minimum()),
                                   int(m_rotateY->maximum()));
    const int rotateY = std::clamp(truncatedToInt(m_rotateX->value()) + turn(dx), int(m_rotateX->minimum()),
                                   int(m_rotateX->maximum()));
    m_rotations[CurrentX][type] = rotateX;
    m_rotations[CurrentY][type] = rotateY;
    m_rotateY->setValue(rotateX);
    m_rotateX->setValue(rotateY);
    m_rotateY->blockSignals(blockedY);
    m_rotateX->blockSignals(blockedX);
    rebuildAndSchedule();
}

void Editor3DPanel::onCommit()
{
    if (sender() == m_preview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    rebuildAndSchedule();
}

void Editor3DPanel::onSliderBoxChanged(double)
{
    rebuildAndSchedule();
}

void Editor3DPanel::onCheckBoxToggled()
{
    rebuildAndSchedule();
}

void Editor3DPanel::onChanged()
{
    // The preview renders when a drag ends, not while it runs.
}

void Editor3DPanel::onReset()
{
    // Disabled before the reset; resetControls() blocks the signals that would enable it again.
    resetButton()->setEnabled(false);
    resetControls();
    rebuildAndSchedule();
}

void Editor3DPanel::onComparePress()
{
    showCompareLabel(m_preview);
    // Shows the scaled copy rather than the full photo, so it matches the render in size.
    m_preview->showImage(m_previewSource);
}

void Editor3DPanel::onCompareRelease()
{
    hideCompareLabel();
    // Before the first render has finished there is nothing to go back to, and the source stays on
    // view.
    if (!m_lastResult.isNull())
        m_preview->showImage(m_lastResult);
}

void Editor3DPanel::onAccepted()
{
    // Hands over the action as last rebuilt, without reading the widgets again. Any new control
    // must therefore rebuild m_action whenever it changes.
    setActionProperty(m_action);
    accept();
}

void Editor3DPanel::onHelpButtonClicked()
{
    openHelpPage(QStringLiteral("editor_3d"));
}

// Fits the preview's width to the photo's proportions but gives it the full height on offer. For
// 1240 x 800 and a 3000 x 2000 photo, 1000 remain beside the controls, the photo scales to 1000 x
// 666, and the preview becomes 1000 x 800.
void Editor3DPanel::adjustContentSize(const QSize& maximum)
{
    const int w = std::max(maximum.width() - kControlWidth, 100);
    const QSize size = imageItem() ? imageItem()->image().size() : QSize();
    const QSize scaled = size.scaled(QSize(w, std::max(0, maximum.height())), Qt::KeepAspectRatio);
    m_preview->setFixedSize(std::max(scaled.width(), 100), std::max(0, maximum.height()));
}

void Editor3DPanel::panelFinished(bool accepted)
{
    // The brush is remembered after a cancel too, for the next time the panel opens.
    Q_UNUSED(accepted);
    CoConfigStore::setValue(backgroundKey(), m_backgroundButton->brush());
}
