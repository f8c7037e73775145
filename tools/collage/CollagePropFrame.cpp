/*
 * Carries canvas settings both ways between the controls and the collage item, which holds the
 * real values. User edits arrive through slots that tell the controls apart by sender() and write
 * to the item. Code that refreshes controls itself blocks their signals first and then writes the
 * item directly. A new size from the popup or the swap button goes through applyCanvasSize, which
 * also scales the object layer and renews spacing and margin. Loading a project takes its own
 * path: template first, then size, then the settings that are limited by what the item reports.
 */
#include "tools/collage/CollagePropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/ImageSizeWidget.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"
#include "image/DecodeLimits.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// translate() returns the key itself when no translation is found, so a missing entry shows up as
// its raw key.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// Read once in the constructor and written in onSizeAccepted, so the popup's unit and resolution
// outlast the frame.
const char* const kLastUsedTypeKey = "Collage/Resize.LastUsedType";
const char* const kLastUsedDpiKey = "Collage/Resize.LastUsedDpi";
const char* const kPlainButtonStyle = "CoIconButton { background: transparent; padding: 0px; margin: 0px; border: none; }";

// Works in double, because the squares of large sides overflow an int. A size of 3000 x 4000 gives
// 5000.
double diagonal(const QSize& s)
{
    return std::sqrt(double(s.width()) * s.width() + double(s.height()) * s.height());
}

} // namespace

// Both pixel counts are shown in whole megapixels. The product is taken in qint64: 50000 x 50000
// is 2.5 billion, more than an int holds, and appears as 2500 with the locale's digit grouping.
QString CollagePropFrame::canvasLimitText(const QSize& size)
{
    const QLocale locale;
    return QCoreApplication::translate("CollagePropFrame", "collage/canvaslimit")
        .arg(locale.toString(double(IMG::MaxDecodePixels) / 1e6, 'f', 0))
        .arg(size.width())
        .arg(size.height())
        .arg(locale.toString(double(qint64(size.width()) * size.height()) / 1e6, 'f', 0));
}

// Each control takes its starting value from the item before its signal is connected, so building
// the frame writes nothing back. Without an item the sliders start at zero and the size button
// keeps its plain text.
CollagePropFrame::CollagePropFrame(CollageWidget* page, GraphicsView* view, CollageGraphicsItem* item, QWidget* parent)
    : QFrame(parent)
    , m_page(page)
    , m_view(view)
    , m_item(item)
{
    m_lastUsedType = CoConfigStore::intValue(QLatin1String(kLastUsedTypeKey), 0);
    m_lastUsedDpi = CoConfigStore::intValue(QLatin1String(kLastUsedDpiKey), 300);
    // Zero or less is no usable resolution, so such a stored value falls back to the same 300 that
    // stands in for a missing one.
    if (m_lastUsedDpi <= 0)
        m_lastUsedDpi = 300;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    const bool testing = isTestingMode();

    grid->addWidget(new QLabel(text("size.short") + QStringLiteral(" (px)"), this), 0, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(6);
    const QKeySequence sizeKey(Qt::CTRL | Qt::Key_D);
    m_sizeButton = new CoIconButton(this);
    m_sizeButton->setText(text("resize/resize"));
    m_sizeButton->setShortcut(sizeKey);
    m_sizeButton->setToolTip(text("resize/resize") + QStringLiteral("... ") + shortcutText(sizeKey));
    connect(m_sizeButton, &QAbstractButton::clicked, this, &CollagePropFrame::onButtonClicked);
    sizeRow->addWidget(m_sizeButton, 1);
    m_swapButton = new CoIconButton(QStringLiteral("common_swap"), this);
    m_swapButton->setStyleSheet(QLatin1String(kPlainButtonStyle));
    connect(m_swapButton, &QAbstractButton::clicked, this, &CollagePropFrame::onSwapSize);
    sizeRow->addWidget(m_swapButton);
    grid->addLayout(sizeRow, 0, 1);

    m_unitSwitch = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"), this);
    m_unitSwitch->setCheckable(true);
    // Checked means percent. Whatever unit is not px counts as percent, the same test loadProject
    // makes.
    m_unitSwitch->setChecked(m_item && m_item->spacingUnit() != QLatin1String("px"));
    m_unitSwitch->setProperty("_style", QStringLiteral("minIcon"));
    connect(m_unitSwitch, &QAbstractButton::clicked, this, &CollagePropFrame::onButtonClicked);
    grid->addWidget(m_unitSwitch, 1, 1, Qt::AlignRight);

    // unit() reads the switch, so the switch has to exist and be set by now. Both sliders then
    // start in this one unit, whatever unit the item keeps for each.
    const QString u = unit();
    grid->addWidget(new QLabel(text("spacing"), this), 2, 0);
    m_spacingSlider = new CoSliderBox(false, this);
    m_spacingSlider->setRange(0, m_item ? m_item->maximumIn(u) : 0);
    m_spacingSlider->setValue(m_item ? m_item->spacingIn(u) : 0);
    grid->addWidget(m_spacingSlider, 2, 1);

    grid->addWidget(new QLabel(text("margin"), this), 3, 0);
    m_marginSlider = new CoSliderBox(false, this);
    m_marginSlider->setRange(0, m_item ? m_item->maximumIn(u) : 0);
    m_marginSlider->setValue(m_item ? m_item->marginIn(u) : 0);
    grid->addWidget(m_marginSlider, 3, 1);

    // These two toggles exist in testing mode only and are not kept as members; they act through
    // their clicks alone.
    if (testing) {
        auto* breakButton = new CoIconButton(QStringLiteral("common_star"), this);
        breakButton->setCheckable(true);
        breakButton->setStyleSheet(QLatin1String(kPlainButtonStyle));
        connect(breakButton, &QAbstractButton::clicked, this, &CollagePropFrame::onToggleBreakSpacing);
        grid->addWidget(breakButton, 2, 2);
        auto* noisyButton = new CoIconButton(QStringLiteral("common_star"), this);
        noisyButton->setCheckable(true);
        noisyButton->setStyleSheet(QLatin1String(kPlainButtonStyle));
        connect(noisyButton, &QAbstractButton::clicked, this, &CollagePropFrame::onToggleNoisyPath);
        grid->addWidget(noisyButton, 3, 2);
    }

    grid->addWidget(new QLabel(text("round"), this), 4, 0);
    m_roundSlider = new CoSliderBox(false, this);
    // Roundness may be negative, unlike spacing and margin, whose ranges start at zero.
    m_roundSlider->setRange(-100, 0, 100);
    m_roundSlider->setValue(m_item ? m_item->innerRound() : 0);
    grid->addWidget(m_roundSlider, 4, 1);

    // Fast mode lasts as long as a drag: the press turns it on and the release turns it off. The
    // values reach the item during the drag as well, through valueChanged.
    for (CoSliderBox* box : {m_spacingSlider, m_marginSlider, m_roundSlider}) {
        if (m_view) {
            connect(box, &CoSliderBox::sliderPressed, m_view, &GraphicsView::enterFastMode);
            connect(box, &CoSliderBox::sliderReleased, m_view, &GraphicsView::leaveFastMode);
        }
        connect(box, &CoSliderBox::valueChanged, this, &CollagePropFrame::onSliderBoxChanged);
    }

    grid->addWidget(new QLabel(text("background"), this), 5, 0);
    auto* opacityLabel = new QLabel(text("bgopacity.ml"), this);
    // The property is set only when the translation itself holds a line break; a one-line label
    // keeps its normal font.
    if (opacityLabel->text().contains(QLatin1String("<br>")))
        opacityLabel->setProperty("_fontSize", QStringLiteral("small"));
    grid->addWidget(opacityLabel, 6, 0);
    m_brushButton = new CoBrushButton(this);
    m_brushButton->setOpacityEnabled(true, 2);
    m_brushButton->setTransparentEnabled(true);
    m_brushButton->setTracking(true);
    if (m_item)
        m_brushButton->setBrush(m_item->background());
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &CollagePropFrame::onBrushChanged);
    // Spans rows 5 and 6, since this one button serves both the background and the opacity label.
    grid->addWidget(m_brushButton, 5, 1, 2, 1);

    updateSizeButton();
}

CollagePropFrame::~CollagePropFrame() = default;

// The switch is the only place the frame keeps the chosen unit; applyUnit and the slider slot both
// ask here.
QString CollagePropFrame::unit() const
{
    return m_unitSwitch->isChecked() ? QStringLiteral("%") : QStringLiteral("px");
}

// Reads the size back from the item, so the text shows what the item holds. Call it after each
// change of canvas size made here.
void CollagePropFrame::updateSizeButton()
{
    if (!m_item)
        return;
    const QSize s = m_item->canvasSize();
    m_sizeButton->setText(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()));
    // QAbstractButton::setText replaces the shortcut with the one its text defines, and a text
    // such as 800 x 600 defines none. Ctrl+D therefore has to be set again after the text.
    m_sizeButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Swapping the sides of a square changes nothing.
    m_swapButton->setEnabled(s.width() != s.height());
}

// A checkable button has already flipped when clicked arrives, so applyUnit reads the new unit.
void CollagePropFrame::onButtonClicked()
{
    if (sender() == m_unitSwitch)
        applyUnit();
    else if (sender() == m_sizeButton)
        showSizePopup();
}

// Builds a new popup on each call, and closing it deletes it. Nothing is applied here: the OK
// button carries the size widget to onSizeAccepted, which does the work.
void CollagePropFrame::showSizePopup()
{
    if (!m_item)
        return;
    clearHoverState(m_sizeButton);
    auto* content = new QWidget;
    content->setMinimumWidth(300);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 8, 8, 8);
    auto* group = new QGroupBox(QStringLiteral(" "), content);
    group->setFlat(true);
    auto* groupLayout = new QVBoxLayout(group);
    auto* sizeWidget = new ImageSizeWidget(group);
    // Caps each side on its own. The total number of pixels is a separate limit, judged by
    // checkLimit below.
    sizeWidget->setMaximumPixelSize(CollageGraphicsItem::MaxCanvasSide, CollageGraphicsItem::MaxCanvasSide);
    sizeWidget->setDpi(m_lastUsedDpi);
    sizeWidget->setPixelSize(m_item->canvasSize().width(), m_item->canvasSize().height());
    sizeWidget->setUnit(m_lastUsedType);
    groupLayout->addWidget(sizeWidget);
    // Said while the size is more than a saved collage can hold.
    auto* limitNote = new QLabel(group);
    limitNote->setObjectName(QStringLiteral("canvasLimitNote"));
    limitNote->setWordWrap(true);
    // Wrapped within the size boxes' width: a word-wrapped label asks for a line of some eighty
    // characters, which would widen the popup past the window.
    const QMargins groupMargins = groupLayout->contentsMargins();
    limitNote->setMaximumWidth(std::max(sizeWidget->sizeHint().width(),
                                        content->minimumWidth() - inner->contentsMargins().left()
                                            - inner->contentsMargins().right() - groupMargins.left()
                                            - groupMargins.right()));
    limitNote->hide();
    groupLayout->addWidget(limitNote);
    inner->addWidget(group);
    column->addLayout(inner);

    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto* ok = new CoIconButton(QStringLiteral("common_apply"), bottom);
    ok->useApplyColorSet();
    ok->setText(text("ok"));
    // The slot sees only its sender, so the button carries the widget that the chosen size, unit
    // and resolution are read from.
    ok->setProperty("_imageSizeWidget", QVariant::fromValue(static_cast<QObject*>(sizeWidget)));
    // The box offers no canvas the export could not write as a picture the program opens again.
    const auto checkLimit = [ok, limitNote](int width, int height) {
        const bool fits = !IMG::exceedsDecodeLimit(width, height);
        ok->setEnabled(fits);
        limitNote->setVisible(!fits);
        if (!fits)
            limitNote->setText(canvasLimitText(QSize(width, height)));
    };
    connect(sizeWidget, &ImageSizeWidget::sizeChanged, ok, checkLimit);
    // The signal reports later edits only. Without this first call a canvas already over the limit
    // would open with OK enabled and no note.
    checkLimit(sizeWidget->pixelSize().width(), sizeWidget->pixelSize().height());
    auto* cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->useBoxColorSet();
    cancel->setText(text("cancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addWidget(bottom);

    // A popup window: a click outside takes it down, as it does every chooser's.
    auto* popup = new CoPopup(window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(content);
    popup->setAnchor(m_sizeButton, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    // Qt treats Return and the keypad's Enter as different keys. Both click the OK button instead
    // of calling the slot, so a disabled OK ignores them and sender() is still the button with the
    // property.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), popup);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, ok, &QAbstractButton::click);
    }
    connect(ok, &QAbstractButton::clicked, this, &CollagePropFrame::onSizeAccepted);
    connect(cancel, &QAbstractButton::clicked, popup, &CoPopup::reject);
    connect(popup, &CoPopup::accepted, this, &CollagePropFrame::onSizeAccepted);
    popup->show();
}

void CollagePropFrame::onSizeAccepted()
{
    auto* sizeWidget = sender() ? qobject_cast<ImageSizeWidget*>(sender()->property("_imageSizeWidget").value<QObject*>())
                                : nullptr;
    // A size past what a saved collage holds leaves the popup open with its note.
    if (sizeWidget && IMG::exceedsDecodeLimit(sizeWidget->pixelSize().width(), sizeWidget->pixelSize().height()))
        return;
    // The popup the sender sits in (a popup may be a child of the page's window).
    for (auto* widget = qobject_cast<QWidget*>(sender()); widget; widget = widget->parentWidget()) {
        if (auto* popup = qobject_cast<CoPopup*>(widget)) {
            // With WA_DeleteOnClose the deletion is deferred to the event loop, so sizeWidget can
            // still be read below.
            popup->close();
            break;
        }
    }
    // A sender that carries no size widget can close its popup but changes no setting.
    if (!sizeWidget)
        return;
    m_lastUsedDpi = sizeWidget->dpi();
    CoConfigStore::setValue(QLatin1String(kLastUsedDpiKey), m_lastUsedDpi);
    m_lastUsedType = sizeWidget->unit();
    CoConfigStore::setValue(QLatin1String(kLastUsedTypeKey), m_lastUsedType);
    applyCanvasSize(sizeWidget->pixelSize());
}

// Changes the canvas together with what depends on it. A size with a zero or negative side is
// ignored. loadProject does not come through here, so loading scales no objects.
void CollagePropFrame::applyCanvasSize(const QSize& size)
{
    if (!m_item || size.isEmpty())
        return;
    // Taken before the item gets the new size, because the scale factor needs both.
    const QSize old = m_item->canvasSize();
    m_item->setCanvasSize(size);
    // One factor has to serve both directions, so it is the ratio of the diagonals: 300 x 400 to
    // 600 x 800 gives 1000 / 500 = 2. Swapping the sides keeps the diagonal and gives 1. A zero
    // diagonal is skipped, as it would be the divisor.
    const double before = diagonal(old);
    if (m_objectLayer && before > 0)
        m_objectLayer->scaleObjects(diagonal(size) / before, false);
    updateSizeButton();
    // Comes after setCanvasSize, so the maximum and the values it reads are those the item reports
    // at the new size.
    applyUnit();
}

void CollagePropFrame::onSwapSize()
{
    if (m_item)
        applyCanvasSize(m_item->canvasSize().transposed());
}

// Rewrites spacing and margin in the switch's unit, as whole numbers. Both are read before either
// is written, so neither reading can be affected by the other's change.
void CollagePropFrame::applyUnit()
{
    if (!m_item)
        return;
    const QString u = unit();
    const int spacing = m_item->spacingIn(u);
    const int margin = m_item->marginIn(u);
    m_item->setSpacing(spacing, u);
    m_item->setMargin(margin, u);
    const int maximum = m_item->maximumIn(u);
    {
        // Unblocked, setRange or setValue could emit valueChanged, and onSliderBoxChanged would
        // write a passing value into the item. The range goes first so that the value is set
        // against the new maximum.
        const QSignalBlocker blocker(m_spacingSlider);
        m_spacingSlider->setRange(0, maximum);
        m_spacingSlider->setValue(spacing);
    }
    {
        const QSignalBlocker blocker(m_marginSlider);
        m_marginSlider->setRange(0, maximum);
        m_marginSlider->setValue(margin);
    }
}

void CollagePropFrame::onSliderBoxChanged(double value)
{
    if (!m_item)
        return;
    // The cast drops the fraction toward zero: 12.7 becomes 12 and -12.7 becomes -12.
    const int v = int(value);
    if (sender() == m_roundSlider)
        m_item->setInnerRound(v);
    else if (sender() == m_spacingSlider)
        m_item->setSpacing(v, unit());
    else if (sender() == m_marginSlider)
        m_item->setMargin(v, unit());
}

void CollagePropFrame::onBrushChanged(CoBrush brush)
{
    if (m_item)
        m_item->setBackground(brush);
}

// Flips the flag the item holds; the button's own checked state is not consulted. projectMap
// stores neither this flag nor the noisy path one.
void CollagePropFrame::onToggleBreakSpacing()
{
    if (m_item)
        m_item->setBreakSpacing(!m_item->breakSpacing());
}

void CollagePropFrame::onToggleNoisyPath()
{
    if (m_item)
        m_item->setNoisyPath(!m_item->noisyPath());
}

// Spacing and margin go out in the item's own units, each beside its number, because the number
// means nothing without it. Without an item the map is empty.
QVariantMap CollagePropFrame::projectMap() const
{
    QVariantMap map;
    if (!m_item)
        return map;
    map.insert(QStringLiteral("template"), writeCollageTemplateMap(m_item->collageTemplate()));
    map.insert(QStringLiteral("size"), m_item->canvasSize());
    map.insert(QStringLiteral("round"), m_item->innerRound());
    map.insert(QStringLiteral("spacing"), m_item->spacing());
    map.insert(QStringLiteral("spacingUnit"), m_item->spacingUnit());
    map.insert(QStringLiteral("margin"), m_item->margin());
    map.insert(QStringLiteral("marginUnit"), m_item->marginUnit());
    map.insert(QStringLiteral("background"), m_item->background().toString());
    return map;
}

// Returns false, with objects and the controls untouched, when there is no item or the template
// does not load. After that it no longer fails, and a missing number reads as 0.
bool CollagePropFrame::loadProject(const QVariantMap& project, QVariant& objects)
{
    if (!m_item || !m_item->loadTemplate(project.value(QStringLiteral("template"))))
        return false;
    // Only handed to the caller; this method does not put the objects on the canvas.
    objects = project.value(QStringLiteral("object"));
    m_item->setCanvasSize(project.value(QStringLiteral("size")).toSize());
    updateSizeButton();
    {
        const QSignalBlocker blocker(m_roundSlider);
        m_roundSlider->setValue(project.value(QStringLiteral("round")).toInt());
    }
    // The item gets the value the slider kept, not the one in the map, so both agree even if the
    // stored number lies outside the slider's range.
    m_item->setInnerRound(int(m_roundSlider->value()));

    const QString spacingUnit = project.value(QStringLiteral("spacingUnit")).toString();
    {
        // The maximum is asked for in the stored unit, not the switch's, which is set further
        // down. Spacing and margin may each have been saved in a different unit.
        const QSignalBlocker blocker(m_spacingSlider);
        m_spacingSlider->setRange(0, m_item->maximumIn(spacingUnit));
        m_spacingSlider->setValue(project.value(QStringLiteral("spacing")).toInt());
    }
    m_item->setSpacing(int(m_spacingSlider->value()), spacingUnit);

    const QString marginUnit = project.value(QStringLiteral("marginUnit")).toString();
    {
        const QSignalBlocker blocker(m_marginSlider);
        m_marginSlider->setRange(0, m_item->maximumIn(marginUnit));
        m_marginSlider->setValue(project.value(QStringLiteral("margin")).toInt());
    }
    m_item->setMargin(int(m_marginSlider->value()), marginUnit);
    // setChecked does not emit clicked, so applyUnit does not run and the loaded values stay as
    // stored.
    m_unitSwitch->setChecked(spacingUnit != QLatin1String("px"));

    CoBrush brush;
    brush.fromString(project.value(QStringLiteral("background")).toString());
    {
        const QSignalBlocker blocker(m_brushButton);
        // With the signal blocked onBrushChanged does not run, so the item is given the brush
        // separately below.
        m_brushButton->setBrush(brush);
    }
    m_item->setBackground(brush);
    // Left until size, spacing and margin are all on the item.
    if (CollageTemplate* t = m_item->collageTemplate())
        t->applyRegionData();
    m_item->update();
    return true;
}
