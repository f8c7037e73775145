/*
 * Combines a slider, step buttons, a fit button and a percentage menu into one zoom control, with
 * zoom held as integers where 10000 means 1.0. updateRange derives the limits, the fit value and
 * the actual-size value from the view, the image and the pixel ratio. User actions end in a change
 * of the slider, and onSliderChanged refreshes the label and emits valueChanged. Each action first
 * asks blocked() with its own number and does nothing if refused.
 */
#include "common/widgets/ZoomSlider.h"

#include "common/widgets/BareLayout.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/IconTools.h"
#include "common/shell/CoConfigStore.h"
#include "common/sorting/ShortcutText.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

const char* const kActualPixelScaleKey = "Common/ActualPixelScale";

} // namespace

ZoomSlider::ZoomSlider(QWidget* parent)
    : QFrame(parent)
{
    m_actualPixelScale = CoConfigStore::value(QLatin1String(kActualPixelScaleKey), false).toBool();

    auto* buttonFrame = new QFrame(this);
    buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
    buttonFrame->setFrameShape(QFrame::NoFrame);
    QHBoxLayout* buttonLayout = bareLayout(new QHBoxLayout(buttonFrame));

    m_zoomButton = new CoIconButton(buttonFrame);
    m_zoomButton->setObjectName(QStringLiteral("zoomButton"));
    m_zoomButton->setText(QStringLiteral("0%"));
    m_zoomButton->setProperty("_fontSize", QStringLiteral("semi-small"));
    buttonLayout->addWidget(m_zoomButton, 0, Qt::AlignVCenter);

    m_fitButton = new CoIconButton(QStringLiteral("nav_zoomfit"), buttonFrame);
    m_fitButton->setObjectName(QStringLiteral("fitButton"));
    m_fitButton->setStateOption(0);
    m_fitButton->setCheckable(true);
    m_fitButton->setChecked(true);
    buttonLayout->addWidget(m_fitButton, 0, Qt::AlignVCenter);

    m_zoomOutButton = new CoIconButton(QStringLiteral("nav_minus"), this);
    m_zoomOutButton->setProperty("_style", QStringLiteral("minIcon"));
    // Holding the button repeats its click, and each click is a step of 100, one percentage point
    // of zoom.
    m_zoomOutButton->setAutoRepeat(true);

    m_slider = new CoSlider(this);
    m_slider->setMinimumWidth(100);
    m_slider->setRange(100, 20000);
    // Set before the connections below, so this start value is not reported.
    m_slider->setValue(20000);

    m_zoomInButton = new CoIconButton(QStringLiteral("nav_plus"), this);
    m_zoomInButton->setProperty("_style", QStringLiteral("minIcon"));
    m_zoomInButton->setAutoRepeat(true);

    QHBoxLayout* layout = bareLayout(new QHBoxLayout(this));
    layout->addWidget(buttonFrame, 0, Qt::AlignVCenter);
    layout->addWidget(m_zoomOutButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_slider, 0, Qt::AlignVCenter);
    layout->addWidget(m_zoomInButton, 0, Qt::AlignVCenter);

    // Control+"/" fits; "-" and "_" zoom out; "+" and "=" zoom in.
    const QKeySequence fitKey(Qt::CTRL + Qt::Key_Slash);
    m_fitButton->setShortcut(fitKey);
    const QKeySequence outKeys[] = {QKeySequence(Qt::CTRL + Qt::Key_Minus), QKeySequence(Qt::CTRL + Qt::Key_Underscore)};
    const QKeySequence inKeys[] = {QKeySequence(Qt::CTRL + Qt::Key_Plus), QKeySequence(Qt::CTRL + Qt::Key_Equal)};
    for (const QKeySequence& key : outKeys) {
        auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WindowShortcut);
        // Going through click() gives the keys the same path and checks as the mouse; a disabled
        // button ignores them.
        connect(shortcut, &QShortcut::activated, m_zoomOutButton, &QAbstractButton::click);
    }
    for (const QKeySequence& key : inKeys) {
        auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_zoomInButton, &QAbstractButton::click);
    }
    m_fitButton->setToolTip(tr("zoom/zoom") + shortcutText(fitKey));
    m_zoomOutButton->setToolTip(tr("zoom/zoomout") + shortcutText(outKeys[0]));
    m_zoomInButton->setToolTip(tr("zoom/zoomin") + shortcutText(inKeys[0]));

    connect(m_slider, &CoSlider::sliderPressed, this, &ZoomSlider::sliderPressed);
    connect(m_slider, &CoSlider::sliderReleased, this, &ZoomSlider::sliderReleased);
    connect(m_slider, &CoSlider::valueChanged, this, &ZoomSlider::onSliderChanged);
    for (CoIconButton* button : {m_zoomButton, m_fitButton, m_zoomOutButton, m_zoomInButton})
        connect(button, &QAbstractButton::clicked, this, &ZoomSlider::onButtonClicked);

    CoConfigStore::addListener(QLatin1String(kActualPixelScaleKey), this);
}

double ZoomSlider::minimumZoom() const
{
    return m_slider->minimum() / 10000.0;
}

double ZoomSlider::maximumZoom() const
{
    return m_slider->maximum() / 10000.0;
}

double ZoomSlider::sliderZoom() const
{
    return m_slider->value() / 10000.0;
}

void ZoomSlider::setSliderVisible(bool visible)
{
    m_slider->setVisible(visible);
}

void ZoomSlider::setStepButtonsVisible(bool visible)
{
    m_zoomOutButton->setVisible(visible);
    m_zoomInButton->setVisible(visible);
}

// Keeps its arguments so that configChanged can run it again. A 400 x 300 image in a 1000 x 800
// view would fit at 2.5, but the cap makes it 1.0: fit value 10000, minimum 5000, maximum 40000.
void ZoomSlider::updateRange(const QSize& viewSize, double devicePixelRatio, const QSize& imageSize)
{
    m_viewSize = viewSize;
    m_imageSize = imageSize;
    m_devicePixelRatio = devicePixelRatio < 1.0 ? 1.0 : devicePixelRatio;

    // At least 1, so an empty image causes no division by zero.
    const double contentWidth = qMax(1, imageSize.width());
    const double contentHeight = qMax(1, imageSize.height());
    double fit = qMin(viewSize.width() / contentWidth, viewSize.height() / contentHeight);
    // In actual-pixel mode full size means one image pixel per device pixel, so a ratio of 2 caps
    // the fit at 0.5.
    const double cap = m_actualPixelScale ? 1.0 / m_devicePixelRatio : 1.0;
    fit = qMin(fit * 0.95, cap);

    // Half the fit zoom, but not below 1 percent.
    m_minimumValue = qMax(100, int(fit * 0.5 * 10000));
    // Widened to 64 bits before multiplying, since the product of two large sides can exceed an
    // int. Images with fewer pixels get a higher limit.
    const qint64 pixels = qint64(qMax(1, imageSize.width())) * qMax(1, imageSize.height());
    if (pixels <= 921600)
        m_maximumValue = 40000;
    else if (pixels <= 2073600)
        m_maximumValue = 30000;
    else
        m_maximumValue = 20000;
    m_actualValue = m_actualPixelScale ? int(10000 / m_devicePixelRatio) : 10000;
    // The minimum is applied last and wins if the two limits conflict.
    m_fitValue = qMax(m_minimumValue, qMin(int(fit * 10000), m_maximumValue));

    // A value shifted by the new range must not look like a user action, so signals are held back
    // and label and fit mark are refreshed by hand below.
    const bool wasBlocked = m_slider->blockSignals(true);
    m_slider->setRange(m_minimumValue, m_maximumValue);
    m_slider->blockSignals(wasBlocked);

    updateLabel(m_slider->value());
    updateFitCheck(m_slider->value());
}

void ZoomSlider::setValue(double value)
{
    // If this changes the slider, onSliderChanged may run as well and emit valueChanged.
    m_slider->setValue(qRound(value * 10000));
    // The owner moves the slider to the zoom its view took: the label says so even while the
    // filter refuses the slider's own actions (a page is open, the editor is busy).
    updateLabel(m_slider->value());
    updateFitCheck(m_slider->value());
}

void ZoomSlider::configChanged(QString key, QVariant value)
{
    // Keys are compared without regard to case, and other settings are ignored.
    if (key.compare(QLatin1String(kActualPixelScaleKey), Qt::CaseInsensitive) != 0)
        return;
    m_actualPixelScale = value.toBool();
    updateRange(m_viewSize, m_devicePixelRatio, m_imageSize);
}

bool ZoomSlider::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // Wide enough for every percentage the label can show.
        m_zoomButton->setText(QStringLiteral("000%"));
        m_zoomButton->setMinimumWidth(m_zoomButton->sizeHint().width() + 4);
        // Puts the real percentage back after the measuring text.
        updateLabel(m_slider->value());
    }
    return QFrame::event(event);
}

void ZoomSlider::updateLabel(int value)
{
    // In actual-pixel mode the label counts device pixels: value 5000 at ratio 2 reads 100%,
    // otherwise 50%.
    const double scale = m_actualPixelScale ? m_devicePixelRatio : 1.0;
    const int percent = qRound(value * scale * 100 / 10000);
    m_zoomButton->setText(QStringLiteral("%1%").arg(percent));
}

void ZoomSlider::updateFitCheck(int value)
{
    // Checked while the value is less than a tenth of the fit value away: for 5000 that is 4501 to
    // 5499.
    m_fitButton->setChecked(m_fitValue * 0.1 > std::abs(value - m_fitValue));
}

void ZoomSlider::onSliderChanged(int value)
{
    // When refused, the label, the fit mark and the signal are all left out.
    if (blocked(1))
        return;
    updateLabel(value);
    updateFitCheck(value);
    emit valueChanged(value / 10000.0);
}

void ZoomSlider::onButtonClicked()
{
    // The four buttons share this slot, so it works just when called through their clicked signal.
    QObject* button = sender();
    if (button == m_zoomInButton) {
        if (!blocked(2))
            m_slider->setValue(m_slider->value() + 100);
    } else if (button == m_zoomOutButton) {
        if (!blocked(3))
            m_slider->setValue(m_slider->value() - 100);
    } else if (button == m_fitButton) {
        if (!blocked(4))
            m_slider->setValue(m_fitButton->isChecked() ? m_fitValue : m_actualValue);
    } else if (button == m_zoomButton) {
        clearHoverState(m_zoomButton);
        if (!blocked(5))
            showZoomMenu();
    }
}

// Offers presets within the slider's range plus the fit value, ascending.
QList<int> ZoomSlider::menuValues() const
{
    const double f = m_actualPixelScale ? m_devicePixelRatio : 1.0;
    const int h = qRound(m_fitValue * f / 100);
    // The value whose percentage equals the rounded one shown for the fit. A fit of 4996 at factor
    // 1 gives h = 50 and m = 5000, so the 5000 preset would show a second 50% and is removed
    // below. If m is no preset, nothing is removed.
    const int m = qRound(h * 100 / f);

    QList<int> values;
    if (m_minimumValue <= 500)
        values.append(500);
    for (int t = 1000; t <= 10000; t += 1000) {
        if (t >= m_minimumValue && t <= m_maximumValue)
            values.append(t);
    }
    for (int t = 15000; t <= m_maximumValue; t += 5000) {
        if (t >= m_minimumValue)
            values.append(t);
    }
    values.removeOne(m);
    values.append(m_fitValue);
    // The fit value was appended at the end and has to move to its place.
    std::sort(values.begin(), values.end());
    return values;
}

QString ZoomSlider::menuText(int value) const
{
    const double f = m_actualPixelScale ? m_devicePixelRatio : 1.0;
    const QString fit = value == m_fitValue ? QStringLiteral(" - ") + tr("zoom/windowfit") : QString();
    // The percent sign between the two markers is literal; the second marker becomes empty for
    // values other than the fit.
    return QStringLiteral("%1%%2").arg(qRound(value * f * 100 / 10000)).arg(fit);
}

void ZoomSlider::showZoomMenu()
{
    QMenu menu(this);
    const QList<int> values = menuValues();
    for (int value : values) {
        QAction* action = menu.addAction(menuText(value));
        action->setData(value);
    }
    const QSize size = menu.sizeHint();
    // Centres the menu over the button with its lower edge at the button's top, so the size hint
    // is needed after the entries are in.
    const QPoint at = m_zoomButton->mapToGlobal(QPoint((m_zoomButton->width() - size.width()) / 2, -size.height()));
    // exec returns null when the menu is dismissed, and the zoom then stays. A chosen value still
    // passes the slider's own check in onSliderChanged.
    if (QAction* chosen = menu.exec(at))
        m_slider->setValue(chosen->data().toInt());
}
