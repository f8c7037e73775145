/*
 * Runs the stretch preview from opening to apply. preparePanel restores stored scales and makes a
 * copy of the photo that fits the screen, through the "Scale" worker if it is too large.
 * onProcessFinished takes that copy as the source, and from then on a slider change or a released
 * guide stores a pending "Stretch" property, which process() runs on the source. The result
 * returns to onProcessFinished, which shows it, moves the guides and then the sliders. onAccepted
 * packs the same parameters for the caller.
 */
#include "editor/distort/EditorStretchPanel.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/EditorStretchPreviewWidget.h"
#include "editor/distort/FilterStretchWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOptionWidth = 240;
constexpr int kSliderWidth = 200;
constexpr int kStripHeight = 40;
constexpr double kMinScale = 30;
constexpr double kMaxScale = 200;

CoSliderBox* makeScaleSlider(const QString& label, QWidget* parent)
{
    auto* slider = new CoSliderBox(false, parent);
    slider->setSliderType(1);
    slider->setLabel(label);
    slider->setRange(kMinScale, 100, kMaxScale);
    slider->setValue(100);
    slider->setDefaultValue(100);
    slider->setTracking(false);
    slider->setFixedWidth(kSliderWidth);
    return slider;
}

// A stored scale is outside input: what is no number reads as 0, then the slider's range holds.
int storedScale(const QVariant& value)
{
    // A missing key or a text that is no number gives 0 and so ends at 30, not at the neutral 100;
    // 250 ends at 200. The finite check has to come before the clamp, because a NaN would pass
    // through it.
    const double v = value.toDouble();
    return int(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, kMinScale, kMaxScale)));
}

} // namespace

EditorStretchPanel::EditorStretchPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/stretch"));
    m_preview = new EditorStretchPreviewWidget(this);
    leftLayout()->addWidget(m_preview, 1);
    setContentMinimumWidth(kOptionWidth);

    QWidget* column = controlLayout()->parentWidget() ? controlLayout()->parentWidget() : this;
    // The sliders have no layout of their own: they follow the guides.
    m_verticalStrip = new QWidget(column);
    controlLayout()->addWidget(m_verticalStrip, 1);
    m_verticalSlider = makeScaleSlider(tr("orientation/vertical"), m_verticalStrip);

    auto* helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(0, 0, 0, 0);
    m_helpButton = new CoIconButton(QStringLiteral("editor_help"), column);
    m_helpButton->setProperty("_style", QStringLiteral("minIcon"));
    helpRow->addWidget(m_helpButton, 0, Qt::AlignRight);
    controlLayout()->addLayout(helpRow);

    addCompareButton(false);
    addCancelButton();
    addApplyButton();

    m_horizontalStrip = new QWidget(this);
    m_horizontalStrip->setMinimumHeight(kStripHeight);
    leftLayout()->addWidget(m_horizontalStrip);
    m_horizontalSlider = makeScaleSlider(tr("orientation/horizontal"), m_horizontalStrip);

    // The keys must match the property names used in preparePanel and requestStretch, since
    // workers are looked up by them.
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("Stretch"), new FilterStretchWorker);

    connect(m_preview, &EditorStretchPreviewWidget::changed, this, &EditorStretchPanel::onChanged);
    connect(m_preview, &EditorStretchPreviewWidget::commit, this, &EditorStretchPanel::onStretchCommit);
    connect(m_verticalSlider, &CoSliderBox::valueChanged, this, &EditorStretchPanel::onSliderBoxChanged);
    connect(m_horizontalSlider, &CoSliderBox::valueChanged, this, &EditorStretchPanel::onSliderBoxChanged);
    connect(m_helpButton, &QAbstractButton::clicked, this, &EditorStretchPanel::onHelpButtonClicked);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorStretchPanel::onAccepted);
    auto* compare = new CompareButtonHelper(compareButton());
    compare->addWidget(this);
    connect(compare, &CompareButtonHelper::pressed, this, &EditorStretchPanel::onComparePress);
    connect(compare, &CompareButtonHelper::released, this, &EditorStretchPanel::onCompareRelease);
}

EditorStretchPanel::~EditorStretchPanel() = default;

void EditorStretchPanel::preparePanel()
{
    // Setting the sliders would otherwise call onSliderBoxChanged and request a stretch before
    // there is a preview source. updateApplyEnabled is called by hand afterwards because that slot
    // did not run.
    blockChildSignals(this, true);
    const QVariantMap initial = initialActionProperty().parameters();
    if (!initial.isEmpty()) {
        m_verticalSlider->setValue(storedScale(initial.value(QStringLiteral("verticalScale"))));
        m_horizontalSlider->setValue(storedScale(initial.value(QStringLiteral("horizontalScale"))));
    }
    blockChildSignals(this, false);
    updateApplyEnabled();
    showWaiting(true);

    QWidget* parent = parentWidget() ? parentWidget() : this;
    QScreen* screen = parent->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
    const double dpr = std::max(1.0, parent->devicePixelRatioF());
    // The limit is in device pixels, less the option column. On a 1920 x 1080 screen at ratio 1 it
    // is 1680 x 1080, so a 6000 x 4000 photo is scaled to 1620 x 1080; at ratio 1.5 the limit
    // grows to 2520 x 1620.
    const QSize limit(int((screenSize.width() - kOptionWidth) * dpr), int(screenSize.height() * dpr));
    const QImage image = currentImage();
    if (image.width() <= limit.width() && image.height() <= limit.height()) {
        // An image that fits skips the worker but takes the same path as a scaled one, so the
        // setup after "Scale" is written once.
        onProcessFinished(image, ActionProperty(QStringLiteral("Scale"), QVariantMap()), 0);
        return;
    }
    const QSize size = image.size().scaled(limit, Qt::KeepAspectRatio);
    processor()->process(workerSet()->worker(QStringLiteral("Scale")), image,
                         ActionProperty(QStringLiteral("Scale"), {{QStringLiteral("size"), size}}), 0, 0, 100);
}

// Both workers report here, and the property's name tells the two stages apart. A result with
// another name is ignored.
void EditorStretchPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_previewSource = image;
        // A fresh image puts the guides back at one sixth.
        m_preview->setImage(m_previewSource);
        positionSliders();
        hideWaiting();
        const QVariantMap initial = initialActionProperty().parameters();
        // A stored stretch (macro step, re-edit) shows at once.
        if (!initial.isEmpty())
            requestStretch(initial.value(QStringLiteral("stretchParameters")).toMap());
    } else if (actionProperty.name() == QLatin1String("Stretch")) {
        m_stretchedPreview = image;
        // The order matters: setImage resets the guides and gives the band the new image's
        // rectangle, which setStripParameters needs to convert the strip positions. The sliders
        // come last because they are placed from the guides. The strips are computed from the
        // unstretched source, the image the worker was given.
        m_preview->setImage(image);
        // The guides frame the scaled strips of the shown result.
        m_preview->setStripParameters(FilterStretchWorker::computeStrips(m_previewSource, actionProperty.parameters()));
        positionSliders();
        finishProcess();
    }
}

// An empty guides map means the guides as they now stand on the preview. "orgRect" is the
// unstretched copy's rectangle, while the guide map carries its own "rect" for the image last set
// on the preview, which may differ in size after a stretch.
QVariantMap EditorStretchPanel::parameters(const QVariantMap& guides) const
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Stretch"));
    parameters.insert(QStringLiteral("angle"), 0);
    parameters.insert(QStringLiteral("orgRect"), m_previewSource.rect());
    parameters.insert(QStringLiteral("verticalScale"), m_verticalSlider->value());
    parameters.insert(QStringLiteral("horizontalScale"), m_horizontalSlider->value());
    parameters.insert(QStringLiteral("stretchParameters"),
                      guides.isEmpty() ? m_preview->stretchProperty().value(QStringLiteral("parameters")).toMap()
                                       : guides);
    return parameters;
}

// Holds one pending property, so a request made before process() runs replaces the one before it.
void EditorStretchPanel::requestStretch(const QVariantMap& guides)
{
    m_pendingProperty = ActionProperty(QStringLiteral("Stretch"), parameters(guides));
    scheduleProcess();
}

void EditorStretchPanel::process()
{
    // Each run starts from the unstretched source, so repeated changes do not pile up on an
    // already stretched image.
    processor()->process(workerSet()->worker(m_pendingProperty.name()), m_previewSource, m_pendingProperty, 0, 0,
                         100);
}

// The value passed in is not needed, as parameters() reads both sliders.
void EditorStretchPanel::onSliderBoxChanged(double)
{
    updateApplyEnabled();
    requestStretch(QVariantMap());
}

void EditorStretchPanel::onStretchCommit()
{
    requestStretch(QVariantMap());
}

void EditorStretchPanel::onChanged()
{
    positionSliders();
}

// With both scales at 100 there is nothing to apply, so the button stays off unless historyFlag()
// is set.
void EditorStretchPanel::updateApplyEnabled()
{
    if (!applyButton())
        return;
    const bool scaled = m_verticalSlider->value() != 100 || m_horizontalSlider->value() != 100;
    applyButton()->setEnabled(scaled || historyFlag());
}

void EditorStretchPanel::onAccepted()
{
    // The property gets an empty name; the "mode" entry inside the map says "Stretch".
    QVariantMap result = parameters(QVariantMap());
    setActionProperty(ActionProperty(QString(), result));
    accept();
}

void EditorStretchPanel::onComparePress()
{
    showCompareLabel(m_preview);
    // showImage swaps the picture and leaves the guides alone, where setImage would reset them.
    // Before the first stretch result the source is already on show, so the release has nothing to
    // put back.
    m_preview->showImage(m_previewSource);
}

void EditorStretchPanel::onCompareRelease()
{
    hideCompareLabel();
    if (!m_stretchedPreview.isNull())
        m_preview->showImage(m_stretchedPreview);
}

void EditorStretchPanel::onHelpButtonClicked()
{
    if (auto* button = qobject_cast<QWidget*>(sender()))
        clearHoverState(button);
    openHelpPage(QStringLiteral("editor_stretch"));
}

// Fits the photo's proportions into the space left of the options, and keeps a strip below for the
// horizontal slider. With 1000 x 700 available the box is 760 x 700: a 3000 x 2000 photo takes the
// width of 760, while a 1000 x 4000 one would take 175 and is widened to 200, the slider's width.
// The preview is 660 high in both cases.
void EditorStretchPanel::adjustContentSize(const QSize& available)
{
    const QSize box(std::max(kSliderWidth, available.width() - kOptionWidth), available.height());
    const QSize image = imageItem() ? imageItem()->image().size() : currentImage().size();
    const QSize s = image.scaled(box, Qt::KeepAspectRatio);
    const int width = std::max(kSliderWidth, s.width());
    m_horizontalStrip->setFixedWidth(width);
    m_preview->setFixedSize(width, std::max(0, available.height() - kStripHeight));
    positionSliders();
}

// Guide values count leftwards and upwards from "center", so a line's place in the image is the
// centre minus its value. For a 1200 x 600 image at zoom 0.5 in a strip 700 wide, the image is 600
// wide with a margin of 50. Vertical guides at -300 and -100 with the centre at 600 have their
// middle at 800, which is 400 on screen, so a slider 200 wide goes to 50 + 400 - 100 = 350.
void EditorStretchPanel::positionSliders()
{
    const QVariantMap guides = m_preview->stretchProperty().value(QStringLiteral("parameters")).toMap();
    const QSize shown = m_preview->image().size();
    const double iw = shown.width(), ih = shown.height();
    // Without an image there is nothing to align to, and the divisions below would be by zero.
    if (iw <= 0 || ih <= 0)
        return;
    const double z = m_preview->view()->zoom();
    const int dw = int(iw * z), dh = int(ih * z);
    const QPointF center = guides.value(QStringLiteral("center")).toPointF();
    const double left = guides.value(QStringLiteral("leftPoint")).toDouble();
    const double right = guides.value(QStringLiteral("rightPoint")).toDouble();
    const double top = guides.value(QStringLiteral("topPoint")).toDouble();
    const double bottom = guides.value(QStringLiteral("bottomPoint")).toDouble();

    // The horizontal slider stands centred under the middle between the vertical guides.
    const int stripWidth = m_horizontalStrip->width();
    const int sliderWidth = m_horizontalSlider->width();
    int x = int((stripWidth - dw) * 0.5 + (center.x() - (left + right) * 0.5) / iw * dw - sliderWidth * 0.5);
    x = std::max(0, x);
    if (x + sliderWidth > stripWidth)
        x = stripWidth - sliderWidth;
    m_horizontalSlider->move(x, 0);

    // The vertical one beside the middle between the horizontal guides.
    const int stripHeight = m_verticalStrip->height();
    const int sliderHeight = m_verticalSlider->height();
    // The image is centred in the preview's height, but the limit below uses the strip's height,
    // because the strip is the slider's parent.
    int y = int((m_preview->height() - dh) * 0.5 + (center.y() - (top + bottom) * 0.5) / ih * dh - sliderHeight * 0.5);
    y = std::max(0, y);
    if (y + sliderHeight > stripHeight)
        y = stripHeight - sliderHeight;
    m_verticalSlider->move(0, y);
}
