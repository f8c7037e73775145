/*
 * Keeps chosen key colours apart from the rest of a photo and gives each side its own saturation
 * change. The choice is a mode: 0 takes a picked colour, 1 to 12 one hue, 13 red, green and blue
 * together. Once there is a choice, a change of mode, colour or slider goes through
 * onValueChanged(), which builds the property and starts a run on the source image.
 * loadActionProperty() goes the other way and works out the mode from the stored colour list. The
 * mode and pick live in the base page and are cleared in deactivate().
 */
#include "editor/color/EditorPropertyColorEmphasis.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterColorEmphasisWorker.h"
#include "editor/color/KeyColorRow.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Size in logical pixels; swatch() multiplies it by the device pixel ratio.
const QSize SwatchSize(13, 15);

QPainterPath roundedShape(const QSizeF& size)
{
    QPainterPath path;
    // The radii are percentages, so the corners keep their proportions at every pixel ratio.
    path.addRoundedRect(QRectF(QPointF(0, 0), size), 30, 30, Qt::RelativeSize);
    return path;
}

// The swatch of hue button id (1..12 one hue, 13 three bands of red, green and blue).
QPixmap swatch(int id, double ratio, bool enabled)
{
    const QSize size(qRound(SwatchSize.width() * ratio), qRound(SwatchSize.height() * ratio));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedShape(size));
    if (!enabled) {
        // Every disabled swatch is the same translucent grey, whatever its id.
        painter.fillRect(pixmap.rect(), QColor(128, 128, 128, 64));
    } else if (id <= 12) {
        // Hues are 30 degrees apart, starting with red at id 1: id 5 gives 120, green. The
        // saturation of 204 makes the swatch paler than the key colour from hueColor(), which uses
        // 255.
        painter.fillRect(pixmap.rect(), QColor::fromHsv((id - 1) * 30, 204, 255));
    } else {
        // The middle band takes the rows that the division leaves over. At ratio 1 the height 15
        // splits into 5, 5, 5; at 1.5 the height is 23 and the bands are 7, 9, 7, without a gap.
        const int w = size.width(), h = size.height(), third = h / 3;
        painter.fillRect(QRect(0, 0, w, third), QColor::fromHsv(0, 170, 255));
        painter.fillRect(QRect(0, third, w, h - 2 * third), QColor::fromHsv(120, 170, 255));
        painter.fillRect(QRect(0, h - third, w, third), QColor::fromHsv(240, 170, 255));
    }
    painter.end();
    // Set after painting, so all the drawing above works in device pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

// A stored value within the page's range; missing or unreadable ones give the default.
double storedValue(const ActionProperty& stored, const char* key, double fallback, double low, double high)
{
    bool ok = false;
    const double v = stored.valueOr(QLatin1String(key), fallback).toDouble(&ok);
    // The comparison of v with itself is false for NaN, which converts successfully but which
    // std::clamp would let through.
    return ok && v == v ? std::clamp(v, low, high) : fallback;
}

} // namespace

EditorPropertyColorEmphasis::EditorPropertyColorEmphasis(EditorArea* area, QWidget* parent)
    : EditorKeyColorPage(area, parent)
    , m_worker(new FilterColorEmphasisWorker)
{
    setActionName(QStringLiteral("ColorEmphasis"));
    m_recordsMaskRequest = true;
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    m_keyFrame = new QFrame(content);
    auto* colorLayout = new QVBoxLayout(m_keyFrame);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_modeGroup->setExclusive(true);
    row->addWidget(KeyColorRow::pickerButton(m_keyFrame, m_modeGroup));
    auto* hues = new QHBoxLayout;
    hues->setContentsMargins(0, 0, 0, 0);
    hues->setSpacing(0);
    const double ratio = ::devicePixelRatio(this);
    for (int id = 1; id <= 13; ++id) {
        auto* button = new CoIconButton(m_keyFrame);
        button->setStyleSheet(QStringLiteral("padding:1px 1px;"));
        button->setCheckable(true);
        button->setProperty("_mode", id);
        button->setIconPixmaps(swatch(id, ratio, true), swatch(id, ratio, false), SwatchSize);
        // The button id is the mode itself, so onModeButtonClicked() can store it directly and
        // loadActionProperty() can find the button again.
        m_modeGroup->addButton(button, id);
        hues->addWidget(button);
    }
    row->addLayout(hues);
    row->addStretch(1);
    colorLayout->addLayout(row);
    connect(m_modeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyColorEmphasis::onModeButtonClicked);
    m_range = addBox(colorLayout, m_keyFrame, tr("filteroption/colorrange"));
    m_range->setRange(0, 60);
    layout->addWidget(m_keyFrame);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_saturationFrame = new QFrame(content);
    auto* saturationLayout = new QVBoxLayout(m_saturationFrame);
    saturationLayout->setContentsMargins(0, 0, 0, 0);
    m_foreground = addBox(saturationLayout, m_saturationFrame, tr("filteroption/foregroundsaturation"));
    m_foreground->setRange(-100, 0, 100);
    m_background = addBox(saturationLayout, m_saturationFrame, tr("filteroption/backgroundsaturation"));
    m_background->setRange(-100, 0, 100);
    layout->addWidget(m_saturationFrame);

    const QList<CoSliderBox*> boxes{m_range, m_foreground, m_background};
    // Same order as the boxes: range 20, foreground 30, background -100. loadActionProperty()
    // repeats these numbers, so change them in both places.
    const double defaults[] = {20, 30, -100};
    for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setDefaultValue(defaults[i]);
        boxes[i]->setValue(defaults[i]);
        // Connected after the default is set, so filling in the initial values does not call the
        // slot.
        connect(boxes[i], &CoSliderBox::valueChanged, this, &EditorPropertyColorEmphasis::onParameterChanged);
    }
    CoSliderBox::alignSpinBoxWidths(boxes);
    m_optionWidgets = {m_range, m_saturationFrame};

    addPageButtons();
    setMaskEnabled(true, MaskFollowsFilter);
}

EditorPropertyColorEmphasis::~EditorPropertyColorEmphasis()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

// Full saturation and value with opaque alpha. The result is stored in settings and compared
// exactly on loading, so another formula would turn saved hues into picked colours.
quint32 EditorPropertyColorEmphasis::hueColor(int index)
{
    return QColor::fromHsv(index * 30, 255, 255, 255).rgba();
}

void EditorPropertyColorEmphasis::deactivate()
{
    m_result = QImage();
    // loadActionProperty() looks for a hue only while the mode is 0, so a mode left from the last
    // session would hide the stored one.
    m_mode = 0;
    m_picked = false;
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyColorEmphasis::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ColorEmphasis"), QVariantMap());
    property.setText(tr("filter/coloremphasis"));
    QVariantList colours;
    // In picker mode without a pick the list holds a single 0, which loading reads as "no colour".
    if (m_mode == 0)
        colours << uint(m_picked ? m_pickedColor : 0);
    else if (m_mode <= 12)
        colours << uint(hueColor(m_mode - 1));
    else
        colours << uint(qRgb(255, 0, 0)) << uint(qRgb(0, 255, 0)) << uint(qRgb(0, 0, 255));
    property[QStringLiteral("colorList")] = colours;
    property[QStringLiteral("tolerance")] = m_range->value();
    // The sliders count in percent and the stored values are fractions: 30 becomes 0.3 and -100
    // becomes -1. loadActionProperty() multiplies by 100 again.
    property[QStringLiteral("saturationIn")] = m_foreground->value() / 100.0;
    property[QStringLiteral("saturationOut")] = m_background->value() / 100.0;
    // While the mask item shows, both extra flags are set whatever m_makeMaskSource says.
    if (isMaskItemVisible()) {
        property[QStringLiteral("saturationInAll")] = true;
        property[QStringLiteral("makeMaskSourceImage")] = true;
    }
    if (m_makeMaskSource)
        property[QStringLiteral("makeMaskSourceImage")] = true;
    return property;
}

void EditorPropertyColorEmphasis::onValueChanged()
{
    // Interactive previews in the editor skip the mask source unless the mask asks for it.
    m_makeMaskSource = isStandalone();
    const ActionProperty property = buildActionProperty(false);
    // Back to true at once, so properties built by other callers ask for the mask source; the
    // lower setting applies to this one preview.
    m_makeMaskSource = true;
    processImage(sourceImage(), property);
}

void EditorPropertyColorEmphasis::onModeButtonClicked(int id)
{
    // The mode is stored before hasChoice() is asked. Choosing the picker without a colour
    // therefore just waits for a pick.
    m_mode = id;
    if (hasChoice())
        onValueChanged();
}

void EditorPropertyColorEmphasis::onParameterChanged()
{
    if (hasChoice())
        onValueChanged();
}

void EditorPropertyColorEmphasis::maskClosed()
{
    if (hasChoice())
        onValueChanged();
}

void EditorPropertyColorEmphasis::loadActionProperty()
{
    setViewPanEnabled(false);
    setViewCursor(pickerCursor());
    setObjectLayerVisible(false);
    setIdleControls();
    // Without this, each setValue() below could start its own run on half-loaded settings.
    blockChildSignals(this, true);
    m_range->setValue(20);
    m_foreground->setValue(30);
    m_background->setValue(-100);
    m_result = sourceImage();
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        const QVariantList colours = stored.value(QStringLiteral("colorList")).toList();
        // The list length tells the modes apart: three colours mean button 13, one colour a hue or
        // a pick. With other lengths the mode stays as it was.
        if (colours.size() == 3) {
            m_mode = 13;
        } else if (colours.size() == 1) {
            // Read as a 64-bit number because an opaque colour has its top bit set and does not
            // fit a signed 32-bit integer.
            const quint32 colour = quint32(colours.first().toLongLong());
            // Finds the hue button with exactly this colour and stops at the first match. Opaque
            // pure green equals hueColor(4), so the mode becomes 5. A picked colour that happens
            // to equal a hue comes back as that hue button.
            for (int i = 0; i < 12 && m_mode == 0; ++i) {
                if (colour == hueColor(i))
                    m_mode = i + 1;
            }
            // No hue matched, so the colour came from the picker. Zero is what
            // buildActionProperty() writes without a pick, so it does not count as one.
            if (m_mode == 0) {
                m_pickedColor = colour;
                m_picked = colour != 0;
            }
        }
        m_range->setValue(int(storedValue(stored, "tolerance", 20, 0, 60)));
        // The fallback is a fraction like the stored value, so 0.3 here is the slider default of
        // 30.
        m_foreground->setValue(storedValue(stored, "saturationIn", 0.3, -1, 1) * 100);
        m_background->setValue(storedValue(stored, "saturationOut", -1, -1, 1) * 100);
        // Checking a button in code does not emit idClicked, so the run has to be started
        // explicitly below.
        m_modeGroup->button(m_mode)->setChecked(true);
        if (hasChoice())
            onValueChanged();
    } else {
        setPreviewImage(sourceImage());
    }
    blockChildSignals(this, false);
}

void EditorPropertyColorEmphasis::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}
