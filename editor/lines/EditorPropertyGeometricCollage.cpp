/*
 * Builds the page for twenty collage designs: a grid of lettered types, sliders, a colour and a
 * centre picker, plus a seed that is stored with the action. Changes meet in onValueChanged, which
 * first fits the visible controls to the chosen type and then asks for a preview.
 * buildActionProperty describes the run from the controls and the seed, the worker carries it out,
 * and processFinished keeps the image that the apply button uses. Code that sets controls under a
 * signal blocker has to trigger the preview itself afterwards.
 */
#include "editor/lines/EditorPropertyGeometricCollage.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterGeometricCollageWorker.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int TypeCount = 20;
constexpr int DefaultType = 16; // "boxes_in_hexagon"
// The last of the twenty indices, 0 to 19; it has to follow if the list of types changes.
constexpr int FullTriangles = 19;
constexpr int Columns = 5;
constexpr double DefaultAngle = 6;
constexpr double DefaultScale = 80;
constexpr double DefaultThickness = 10;

// The stored colour as the button takes it; what no 32-bit value holds reads black.
QRgb storedColor(const QVariant& value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // The range covers both signed and unsigned forms of a colour: -65536 and 4294901760 both give
    // 0xFFFF0000, opaque red. Going through qint64 matters because converting a negative double
    // straight to an unsigned type is undefined.
    return QRgb(quint32(qint64(std::clamp(v, -2147483648.0, 4294967295.0))));
}

} // namespace

EditorPropertyGeometricCollage::EditorPropertyGeometricCollage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    setActionName(QStringLiteral("GeometricCollage"));
    m_seed = LinePageControls::newSeed();
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    auto* top = new QGridLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* typeGrid = new QGridLayout;
    typeGrid->setContentsMargins(0, 0, 0, 0);
    typeGrid->setSpacing(1);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    for (int i = 0; i < TypeCount; ++i) {
        auto* button = new CoIconButton(content);
        // Index 0 is lettered A and index 19 is T; the default, 16, is Q and stands in row 3,
        // column 1, counted from 0.
        button->setText(QString(QChar('A' + i)));
        button->setCheckable(true);
        button->setProperty("_group", i);
        // The button's id is also the type's index in LineEffectTypes, which is how its name is
        // found for storing and its button for loading. The two orders must stay the same.
        m_types->addButton(button, i);
        typeGrid->addWidget(button, i / Columns, i % Columns);
    }
    // Checked before updateControls() runs below, since that reads the checked id to decide what
    // is shown.
    m_types->button(DefaultType)->setChecked(true);
    top->addLayout(typeGrid, 0, 0);
    m_refresh = new CoIconButton(QStringLiteral("common_refresh"), content);
    m_refresh->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    top->addWidget(m_refresh, 0, 1, Qt::AlignRight);
    layout->addLayout(top);

    m_angle = LinePageControls::addSlider(layout, content, tr("angle"), -180, 0, 180);
    m_scale = LinePageControls::addSlider(layout, content, tr("scale"), 1, 50, 100);
    m_thickness = LinePageControls::addSlider(layout, content, tr("thickness"), 0, 30, 100);

    auto* colorRow = new QGridLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->setSpacing(0);
    m_color = new CoColorButton(content);
    m_color->setCompact();
    m_color->setAlphaEnabled(false);
    m_color->setColor(QColor(0xFF, 0xFF, 0xFF, 0xFF));
    m_color->setTracking(true);
    colorRow->addWidget(m_color, 0, 1);
    layout->addLayout(colorRow);

    // The refresh and colour buttons stand above and below the sliders' spin boxes.
    const int spinArea = m_thickness->spinBoxAreaWidth();
    for (QGridLayout* grid : {top, colorRow}) {
        // Column 0 takes the slider's width without its spin box: with a hint of 300 and a spin
        // area of 60, the columns get 240 and 60.
        grid->setColumnMinimumWidth(0, m_thickness->sizeHint().width() - spinArea);
        grid->setColumnMinimumWidth(1, spinArea);
    }

    m_point = LinePageControls::makePointFrame(this);
    layout->addWidget(m_point);

    connect(m_types, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyGeometricCollage::onButtonGroupClicked);
    connect(m_refresh, &QAbstractButton::clicked, this, &EditorPropertyGeometricCollage::onButtonClicked);
    for (CoSliderBox* box : {m_angle, m_scale, m_thickness})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyGeometricCollage::onValueChanged);
    connect(m_color, &CoColorButton::colorChanged, this, &EditorPropertyGeometricCollage::onValueChanged);
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorPropertyGeometricCollage::onValueChanged);

    // resetControls() blocks the signals, so nothing reaches onValueChanged and updateControls()
    // has to be called by hand. It also means that no preview is asked for before the worker is
    // created further down.
    resetControls();
    updateControls();

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        // A button the page was built without is null and is skipped.
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyGeometricCollage::onButtonClicked);
    }
    m_worker = new FilterGeometricCollageWorker;
    setMaskEnabled(true, 0);
}

EditorPropertyGeometricCollage::~EditorPropertyGeometricCollage()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyGeometricCollage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyGeometricCollage::deactivate()
{
    m_result = QImage();
    // The picker is reset while the page's own state is being dropped, before the base class
    // deactivates.
    m_point->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyGeometricCollage::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("GeometricCollage"), QVariantMap());
    property.setText(tr("filter/geometriccollage"));
    // Stored so that running the action again starts from the same random numbers and does not
    // come out as a different collage.
    property[QStringLiteral("seed")] = m_seed;
    // The type is stored by name, not by index, and loadActionProperty turns the name back into an
    // index.
    property[QStringLiteral("type")] = LineEffectTypes::nameAt(LineEffectTypes::GeometricCollage, m_types->checkedId());
    property[QStringLiteral("angle")] = m_angle->value();
    // The scale slider is stored under "radius"; loading reads the same key back into that slider.
    property[QStringLiteral("radius")] = m_scale->value();
    property[QStringLiteral("thickness")] = m_thickness->value();
    const QColor c = m_color->color();
    // Alpha is fixed at 255, whatever the button holds. White is stored as 4294967295, beyond a
    // signed int, which is why storedColor reads it as a double.
    property[QStringLiteral("color")] = uint(qRgba(c.red(), c.green(), c.blue(), 255));
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorPropertyGeometricCollage::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyGeometricCollage::loadActionProperty()
{
    {
        // The blocker's scope ends before setImage() at the bottom. If it reached that far, the
        // frame's change signal would be swallowed and neither the controls nor the preview would
        // follow the loaded values.
        ChildSignalBlocker blocker(this);
        // A page without stored values keeps this new seed; stored values replace it just below.
        m_seed = LinePageControls::newSeed();
        const QVariantMap saved = actionProperty().parameters();
        if (!saved.isEmpty()) {
            using LinePatternRender::wholeValue;
            m_seed = wholeValue(saved, QStringLiteral("seed"), INT_MIN, INT_MAX);
            const int type = LineEffectTypes::indexOf(LineEffectTypes::GeometricCollage,
                                                      saved.value(QStringLiteral("type")).toString());
            // If the index has no button, the type already checked stays.
            if (QAbstractButton* button = m_types->button(type))
                button->setChecked(true);
            m_angle->setValue(wholeValue(saved, QStringLiteral("angle"), -180, 180));
            m_scale->setValue(wholeValue(saved, QStringLiteral("radius"), 1, 100));
            m_thickness->setValue(wholeValue(saved, QStringLiteral("thickness"), 0, 100));
            m_color->setColor(QColor::fromRgba(storedColor(saved.value(QStringLiteral("color")))));
            m_point->setPointMap(LinePageControls::safePointMap(saved.value(QStringLiteral("pointparameters"))));
        }
    }
    // The frame lays out and reports a change, which shows the controls of the loaded type and
    // asks for the first preview.
    m_point->setImage(sourceImage());
}

void EditorPropertyGeometricCollage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The flag is ignored, and preview and final runs go to the processor in the same way.
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyGeometricCollage::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyGeometricCollage::resetControls()
{
    // The callers update the controls and ask for the preview afterwards, as onButtonClicked does
    // through onValueChanged(). The type, the colour and the seed keep their values.
    ChildSignalBlocker blocker(this);
    m_angle->setValue(DefaultAngle);
    m_scale->setValue(DefaultScale);
    m_thickness->setValue(DefaultThickness);
    m_point->setImage(sourceImage());
}

void EditorPropertyGeometricCollage::updateControls()
{
    // Type 0 shows the angle and disables refresh; type 16 hides the angle and enables refresh;
    // type 19 also hides the scale and the centre, which leaves thickness as the only slider.
    // Hidden controls keep their values, and buildActionProperty still stores them.
    const int type = m_types->checkedId();
    // Only the two circle designs turn the photo, and only they draw no random patches.
    m_angle->setVisible(type < 2);
    m_refresh->setEnabled(type >= 2);
    // The full triangles tile the whole picture: no centre and no scale.
    m_scale->setVisible(type != FullTriangles);
    m_point->setVisible(type != FullTriangles);
}

void EditorPropertyGeometricCollage::onValueChanged()
{
    // Done on every change, not only on a type click, because loading an action also arrives here
    // through the point frame's signal.
    updateControls();
    requestPreview();
}

void EditorPropertyGeometricCollage::onButtonClicked()
{
    QObject* from = sender();
    if (from == m_refresh) {
        // Only the seed changes, so the same settings give another random arrangement.
        m_seed = LinePageControls::newSeed();
        onValueChanged();
    } else if (from == resetButton()) {
        resetControls();
        onValueChanged();
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        // Hands over the image of the last finished run as it is; nothing is computed again here.
        apply(m_result);
    }
}

void EditorPropertyGeometricCollage::onButtonGroupClicked(QAbstractButton*)
{
    // Drawn on every click, so clicking the type that is already checked also gives a new
    // arrangement.
    m_seed = LinePageControls::newSeed();
    onValueChanged();
}
