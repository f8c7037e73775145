/*
 * Runs the settings panel of the spotlight filter and its overlay on the photo. Sliders, colour
 * buttons and the overlay item all report to onValueChanged, which asks for a preview;
 * refreshPreview then packs the current values into an action property and passes it on with the
 * source image. startProcessing hands the job to the processor with the panel's own worker, and
 * the finished image goes through m_resultImage to the cancel and apply handling.
 * loadActionProperty does the reverse of buildActionProperty, so the keys in the two must match.
 */
#include "editor/light/EditorPropertyLightbeam.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/light/EditorLightSelectItem.h"
#include "editor/light/FilterLightbeamWorker.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/area/EditorArea.h"

#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* makeSlider(const QString& label, const std::vector<double>& stops, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(0, stops, 100);
    box->setTracking(true);
    return box;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

CoColorButton* addColorRow(const QString& label, QVBoxLayout* layout, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, parent);
    text->setProperty("_fontSize", QStringLiteral("small"));
    row->addWidget(text, 1, Qt::AlignRight);
    auto* button = new CoColorButton(parent);
    // No alpha choice is offered, because opaque() and storedColor() force full alpha anyway.
    button->setAlphaEnabled(false);
    button->setTracking(true);
    row->addWidget(button);
    layout->addLayout(row);
    return button;
}

// Stored maps are outside input: a number that is not finite reads as 0; the slider then
// keeps it inside its range.
int storedInt(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    // Clamped before the cast, since converting a double outside the range of int is undefined:
    // 1e12 becomes 1000000. Fractions are cut, 3.7 to 3, and a missing key gives 0.
    return std::isfinite(v) ? int(std::clamp(v, -1.0e6, 1.0e6)) : 0;
}

// A colour that is not a number reads as black.
QColor storedColor(const QVariantMap& parameters, const char* key)
{
    bool ok = false;
    const uint value = parameters.value(QLatin1String(key)).toUInt(&ok);
    // The alpha bits are filled in, so a stored 0x00ff0000 comes back as opaque red. A missing key
    // fails the conversion and also ends as black.
    return ok ? QColor::fromRgb(QRgb(value | 0xff000000u)) : QColor(Qt::black);
}

uint opaque(const QColor& color)
{
    // Stored as a plain number, the form storedColor reads back.
    return uint(color.rgb()) | 0xff000000u;
}

} // namespace

EditorPropertyLightbeam::EditorPropertyLightbeam(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLightbeamWorker)
{
    setActionName(QStringLiteral("Lightbeam"));
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(layout);
    QWidget* host = contentFrame();

    m_feather = makeSlider(tr("filteroption/feather"), {25, 50, 75}, host);
    layout->addWidget(m_feather);
    m_diffuse = makeSlider(tr("diffuse"), {50}, host);
    // Hidden from the user but still in use: its value is saved, loaded and passed to the filter
    // like the others.
    m_diffuse->setVisible(false);
    layout->addWidget(m_diffuse);
    layout->addWidget(separator(host));
    m_ambientColor = addColorRow(tr("filteroption/ambientcolor"), layout, host);
    m_ambient = makeSlider(tr("filteroption/ambient"), {20}, host);
    layout->addWidget(m_ambient);
    layout->addWidget(separator(host));
    m_specularColor = addColorRow(tr("filteroption/specularcolor"), layout, host);
    m_specular = makeSlider(tr("filteroption/specular"), {50}, host);
    layout->addWidget(m_specular);
    m_shininess = makeSlider(tr("filteroption/shininess"), {50}, host);
    layout->addWidget(m_shininess);

    const QList<CoSliderBox*> sliders{m_feather, m_diffuse, m_ambient, m_specular, m_shininess};
    CoSliderBox::alignSpinBoxWidths(sliders);
    for (CoSliderBox* box : sliders)
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightbeam::onValueChanged);
    for (CoColorButton* button : {m_ambientColor, m_specularColor}) {
        button->setMaximumWidth(m_feather->spinBoxWidth() + 4);
        connect(button, &CoColorButton::colorChanged, this, &EditorPropertyLightbeam::onValueChanged);
    }

    // The item has no parent and is put over the photo in loadActionProperty. The scene may delete
    // it before this panel goes, which is why m_item is tested before use elsewhere.
    m_item = new EditorLightSelectItem(graphicsView());
    // Makes the preview follow the drag, not just its end.
    m_item->setEmitWhileDragging(true);
    connect(m_item.data(), &EditorLightSelectItem::changed, this, &EditorPropertyLightbeam::onValueChanged);

    addCompareButton(2);
    addCancelButton();
    addApplyButton();
    // Cancel is connected under the same test, so a panel without an apply button gets neither
    // connection.
    if (applyButton()) {
        for (CoIconButton* button : {cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLightbeam::onButtonClicked);
    }
    setImmediatePreview(true);
}

EditorPropertyLightbeam::~EditorPropertyLightbeam()
{
    // Runs use m_worker, so they have to be stopped before it is deleted.
    stopRuns();
    delete m_worker;
    // The scene deletes the item when it goes first.
    delete m_item.data();
}

EditorLightSelectItem* EditorPropertyLightbeam::lightItem() const
{
    return m_item;
}

void EditorPropertyLightbeam::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyLightbeam::deactivate()
{
    // Drops the last result so that it is not held, or handed over, once the panel is inactive.
    m_resultImage = QImage();
    if (m_item) {
        // The item is taken off the photo but not deleted; the next loadActionProperty adds it
        // again.
        removeOverlayItem(m_item);
        m_item->reset();
    }
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyLightbeam::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Lightbeam"), QVariantMap());
    property.setText(tr("filter/spotlight"));
    // The feather slider is stored under the key "pad".
    property[QStringLiteral("pad")] = m_feather->value();
    property[QStringLiteral("diffuse")] = m_diffuse->value();
    property[QStringLiteral("specular")] = m_specular->value();
    property[QStringLiteral("shininess")] = m_shininess->value();
    property[QStringLiteral("ambient")] = m_ambient->value();
    property[QStringLiteral("ambientColor")] = opaque(m_ambientColor->color());
    property[QStringLiteral("specularColor")] = opaque(m_specularColor->color());
    // The points are a nested map of fractions of the image, so they do not depend on its size in
    // pixels. Without the item the map is empty.
    property[QStringLiteral("pointparameters")] = m_item ? m_item->pointParameters() : QVariantMap();
    return property;
}

void EditorPropertyLightbeam::refreshPreview()
{
    const QImage source = sourceImage();
    // An area without a photo has nothing to preview; the task still ends.
    if (source.isNull()) {
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorPropertyLightbeam::loadActionProperty()
{
    // Dragging on the photo moves the beam here, so it must not pan the view as well.
    setViewPanEnabled(false);
    // Keeps the setters below from asking for a preview one by one while the controls are half
    // loaded.
    blockChildSignals(this, true);
    m_feather->setValue(75);
    m_diffuse->setValue(100);
    m_specular->setValue(0);
    m_shininess->setValue(0);
    m_ambient->setValue(20);
    m_ambientColor->setColor(Qt::white);
    m_specularColor->setColor(Qt::white);
    if (m_item)
        addOverlayItem(m_item);
    const QVariantMap stored = actionProperty().parameters();
    // The values above serve when nothing is stored. Once the map has any entry all controls are
    // read from it, and a missing number gives 0, not the default: without "ambient" the slider
    // goes to 0, not 20.
    if (!stored.isEmpty()) {
        m_feather->setValue(storedInt(stored, "pad"));
        m_diffuse->setValue(storedInt(stored, "diffuse"));
        m_specular->setValue(storedInt(stored, "specular"));
        m_shininess->setValue(storedInt(stored, "shininess"));
        m_ambient->setValue(storedInt(stored, "ambient"));
        m_ambientColor->setColor(storedColor(stored, "ambientColor"));
        m_specularColor->setColor(storedColor(stored, "specularColor"));
        // Must come before setImageRect below, which consumes these points; given later, they
        // would wait for the next rectangle.
        if (m_item)
            m_item->setPointParameters(stored.value(QStringLiteral("pointparameters")).toMap());
    }
    if (m_item) {
        m_item->showBriefly();
        EditorArea* area = editorArea();
        // If the area has no image item, the source's size stands in, with its top left corner at
        // the origin.
        const QRectF rect = area && area->imageItem() ? area->imageItem()->imageRect()
                                                      : QRectF(QPointF(0, 0), QSizeF(sourceImageSize()));
        // Child signals are still blocked: the item's own changed() asks for the preview.
        m_item->setImageRect(rect);
    }
    blockChildSignals(this, false);
    // Blocked signals are not sent later, so the preview is requested here; this also covers the
    // case where the item is gone.
    requestPreview();
}

void EditorPropertyLightbeam::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The same worker object serves each run of this panel.
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLightbeam::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyLightbeam::onViewEnterEvent(QEvent*)
{
    if (m_item)
        m_item->setHover();
}

void EditorPropertyLightbeam::onViewLeaveEvent(QEvent*)
{
    if (m_item)
        m_item->clearHover();
}

void EditorPropertyLightbeam::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    // The item declines moves without a button, so these are not accepted here, though it has
    // already set the cursor.
    if (m_item && m_item->handleMouseEvent(event))
        event->accept();
    // A press is accepted even if the item is gone or hidden, so it does not pass on to something
    // else.
    if (event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}

void EditorPropertyLightbeam::onValueChanged()
{
    // No value is taken from the signal; buildActionProperty reads the controls afresh.
    requestPreview();
}

void EditorPropertyLightbeam::onButtonClicked()
{
    // One slot serves both buttons and sender() tells them apart, so it has to be reached through
    // their signals and not by a direct call.
    closeOrApply(sender(), m_resultImage);
}
