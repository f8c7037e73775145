/*
 * Keeps one current colour in step across five colour pages, a preview and an opacity slider,
 * beside a committed colour that cancelling restores. A page reports a change through
 * onColorChanged(), which gives it the slider's opacity, passes it to the other pages and, with
 * tracking on, emits it; a final choice goes on to accept(). The screen picker runs while the
 * popup is hidden, and its result is taken in before the popup decides whether to show again.
 * setAlphaEnabled() belongs before setColor(), which drops the alpha while opacity is off.
 */
#include "common/pickers/CoColorPopup.h"

#include "common/pickers/CoColorHsvPages.h"
#include "common/pickers/CoColorPicker.h"
#include "common/pickers/CoColorPresetPage.h"
#include "common/pickers/CoColorRgbPage.h"
#include "common/pickers/ColorHexText.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/IconTools.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace CoColorButtonPrivate {

namespace {

const QString TabKey = QStringLiteral("System/ColorButtonTab");
const QString IconFolder = QStringLiteral(":/res/themes/coreutil");

// Reverse of tabName(): the two must spell the names alike, or a saved page opens as the
// recommended one. Unknown names end there too.
int tabFromName(const QString& name)
{
    if (name == QLatin1String("rgb"))
        return Popup::RgbTab;
    if (name == QLatin1String("wheel"))
        return Popup::WheelTab;
    if (name == QLatin1String("hsv"))
        return Popup::HsvTab;
    if (name == QLatin1String("preset2"))
        return Popup::SwatchTab;
    return Popup::RecommendedTab;
}

QString tabName(int index)
{
    switch (index) {
    case Popup::RgbTab:
        return QStringLiteral("rgb");
    case Popup::WheelTab:
        return QStringLiteral("wheel");
    case Popup::HsvTab:
        return QStringLiteral("hsv");
    case Popup::SwatchTab:
        return QStringLiteral("preset2");
    default:
        return QStringLiteral("preset1");
    }
}

} // namespace

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent)
{
    setColor(m_color);
}

void PreviewWidget::setColor(const QColor& color)
{
    m_color = color;
    m_text = QLatin1Char('#') + toHexArgb(color);
    // value() is the largest of the red, green and blue parts, so pure blue (0, 0, 255) counts as
    // 255 and gets black text, while (100, 100, 100) gets white. Alpha plays no part.
    m_textColor = color.value() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    update();
}

void PreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect().adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.fillRect(r, QBrush(transparencyPatternPixmap()));
    painter.fillRect(r, m_color);
    painter.setPen(m_textColor);
    painter.drawText(r, Qt::AlignCenter, m_text);
    QColor outline = m_textColor;
    outline.setAlpha(64);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

Popup::Popup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonVisible(false);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    m_tabs = new CoTabWidget(0, content);
    m_recommended = new PresetWidget(QStringLiteral(":/res/coreutil/colorpreset1.ini"));
    m_swatch = new PresetWidget(QStringLiteral(":/res/coreutil/colorpreset2.ini"));
    m_hsv = new SelectionWidget;
    m_wheel = new WheelTabWidget;
    m_rgb = new RGBTabWidget;
    m_tabs->addIconTab(RecommendedTab, QStringList{IconFolder, QStringLiteral("color_recommended")}, m_recommended);
    m_tabs->addIconTab(SwatchTab, QStringList{IconFolder, QStringLiteral("color_swatch")}, m_swatch);
    m_tabs->addIconTab(HsvTab, QStringList{IconFolder, QStringLiteral("color_spectrum")}, m_hsv);
    m_tabs->addIconTab(WheelTab, QStringList{IconFolder, QStringLiteral("color_wheel")}, m_wheel);
    m_tabs->addIconTab(RgbTab, QStringList{IconFolder, QStringLiteral("color_rgb")}, m_rgb);
    // The five pages share one contract: colorChanged reports a colour being tried, colorSelected
    // a final one that closes the popup through accept().
    connect(m_recommended, &PresetWidget::colorChanged, this, &Popup::onColorChanged);
    connect(m_recommended, &PresetWidget::colorSelected, this, &Popup::onColorSelected);
    connect(m_swatch, &PresetWidget::colorChanged, this, &Popup::onColorChanged);
    connect(m_swatch, &PresetWidget::colorSelected, this, &Popup::onColorSelected);
    connect(m_hsv, &SelectionWidget::colorChanged, this, &Popup::onColorChanged);
    connect(m_hsv, &SelectionWidget::colorSelected, this, &Popup::onColorSelected);
    connect(m_wheel, &WheelTabWidget::colorChanged, this, &Popup::onColorChanged);
    connect(m_wheel, &WheelTabWidget::colorSelected, this, &Popup::onColorSelected);
    connect(m_rgb, &RGBTabWidget::colorChanged, this, &Popup::onColorChanged);
    connect(m_rgb, &RGBTabWidget::colorSelected, this, &Popup::onColorSelected);
    layout->addWidget(m_tabs);

    // Selected before the signal is connected, so opening does not write the setting.
    m_tabs->setCurrentId(tabFromName(CoConfigStore::stringValue(TabKey, QStringLiteral("preset1"))));
    connect(m_tabs, &CoTabWidget::valueChanged, this, &Popup::onTabChanged);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_preview = new PreviewWidget(content);
    m_preview->setMinimumSize(120, 30);
    row->addWidget(m_preview, 0, Qt::AlignLeft);
    m_opacityLabel = new QLabel(content);
    row->addWidget(m_opacityLabel, 0);
    m_opacitySlider = new CoSlider(content);
    m_opacitySlider->setRange(0, 255);
    m_opacitySlider->setValue(255);
    row->addWidget(m_opacitySlider, 1);
    layout->addLayout(row);
    connect(m_opacitySlider, &CoSlider::valueChanged, this, &Popup::onOpacityChanged);

    // The widest text the label can show fixes its minimum width.
    m_opacityLabel->setText(tr("opacity") + QStringLiteral(" (%1%)").arg(999));
    m_opacityLabel->setMinimumWidth(m_opacityLabel->sizeHint().width());
    // The label stays blank until setColor(), a pick or an opacity change writes the real
    // percentage.
    m_opacityLabel->clear();

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    m_copyButton = m_buttonBox->addButton(tr("filecopy/copy") + QStringLiteral(" #"), QDialogButtonBox::ActionRole);
    m_copyButton->setToolTip(tr("colorpicker/copytooltip"));
    m_pasteButton = m_buttonBox->addButton(tr("filecopy/paste") + QStringLiteral(" #"), QDialogButtonBox::ActionRole);
    m_buttonBox->addButton(tr("ok"), QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(tr("cancel"), QDialogButtonBox::RejectRole);
    connect(m_copyButton, &QAbstractButton::clicked, this, &Popup::onCopyButtonClicked);
    connect(m_pasteButton, &QAbstractButton::clicked, this, &Popup::onPasteButtonClicked);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &Popup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &Popup::reject);
    layout->addWidget(m_buttonBox);

    setContentWidget(content);
    setAlphaEnabled(false);
}

// Switches the opacity row and the handling of later colours; the alpha in m_current stays as it
// is until the next colour arrives.
void Popup::setAlphaEnabled(bool on)
{
    m_alphaEnabled = on;
    m_opacityLabel->setVisible(on);
    m_opacitySlider->setVisible(on);
}

void Popup::setPickerEnabled(bool on)
{
    m_pickerEnabled = on;
    if (on && !m_pickerButton) {
        m_pickerButton = new CoIconButton;
        m_pickerButton->setIconFolder(IconFolder);
        m_pickerButton->setIconName(QStringLiteral("colorpicker"));
        m_pickerButton->setToolTip(tr("colorpicker/title"));
        m_buttonBox->addButton(m_pickerButton, QDialogButtonBox::ResetRole);
        connect(m_pickerButton, &QAbstractButton::clicked, this, &Popup::onPickerButtonClicked);
    } else if (!on && m_pickerButton) {
        m_buttonBox->removeButton(m_pickerButton);
        // removeButton() does not delete the button. The null pointer lets a later call with true
        // build a new one.
        m_pickerButton->deleteLater();
        m_pickerButton = nullptr;
    }
}

// The alpha of the given colour is discarded: with the slider at 128 an opaque red comes out at
// alpha 128, and with opacity off at 255.
QColor Popup::alphaApplied(const QColor& color) const
{
    QColor c = color;
    c.setAlpha(m_alphaEnabled ? m_opacitySlider->value() : 255);
    return c;
}

void Popup::commitToPages(const QColor& color)
{
    for (PresetWidget* page : {m_recommended, m_swatch})
        page->setCommittedColor(color);
    m_recommended->setColor(color);
    m_swatch->setColor(color);
    m_hsv->setColor(color);
    m_wheel->setColor(color);
    m_rgb->setColor(color);
    for (PresetWidget* page : {m_recommended, m_swatch})
        page->setSwatchAlpha(color.alpha());
}

void Popup::setColor(const QColor& color)
{
    QColor c = color;
    if (!m_alphaEnabled)
        c.setAlpha(255);
    // Both are set, so a cancel right after this returns to the same colour.
    m_current = c;
    m_committed = c;
    commitToPages(c);
    m_preview->setColor(c);
    {
        const QSignalBlocker blocker(m_opacitySlider);
        m_opacitySlider->setValue(c.alpha());
    }
    updateOpacityLabel();
}

// Without all, the page in front is skipped: the colour came from there, and setting it would
// write back over the control in use.
void Popup::updateTabs(bool all)
{
    const int current = m_tabs->currentId();
    if (all || current != RecommendedTab)
        m_recommended->setColor(m_current);
    if (all || current != SwatchTab)
        m_swatch->setColor(m_current);
    if (all || current != HsvTab)
        m_hsv->setColor(m_current);
    if (all || current != WheelTab)
        m_wheel->setColor(m_current);
    if (all || current != RgbTab)
        m_rgb->setColor(m_current);
}

void Popup::updateOpacityLabel()
{
    // Integer division rounds down: alpha 128 gives 12800 / 255 = 50, and 254 gives 99, so only
    // 255 reads 100%.
    m_opacityLabel->setText(tr("opacity") + QStringLiteral(" (%1%)").arg(m_current.alpha() * 100 / 255));
}

void Popup::accept()
{
    // Committing comes before the signal, so a listener finds the same colour in committedColor()
    // and currentColor().
    m_committed = m_current;
    commitToPages(m_current);
    emit colorChanged(m_current);
    CoPopup::accept();
}

void Popup::reject()
{
    m_current = m_committed;
    commitToPages(m_committed);
    // Emitted even with tracking off. With tracking on, listeners may hold a colour that was only
    // tried, and this takes them back to the committed one.
    emit colorChanged(m_committed);
    CoPopup::reject();
}

void Popup::onTabChanged(int index)
{
    CoConfigStore::setValue(TabKey, tabName(index));
}

void Popup::onColorChanged(QColor color)
{
    m_current = alphaApplied(color);
    updateTabs(false);
    m_preview->setColor(m_current);
    if (m_tracking)
        emit colorChanged(m_current);
}

void Popup::onColorSelected(QColor color)
{
    m_current = alphaApplied(color);
    updateTabs(false);
    accept();
}

void Popup::onOpacityChanged(int value)
{
    // Equal values end here, so a slider moved to the alpha already in force reports nothing.
    if (!m_alphaEnabled || value == m_current.alpha())
        return;
    m_current.setAlpha(value);
    m_recommended->setSwatchAlpha(value);
    m_swatch->setSwatchAlpha(value);
    m_preview->setColor(m_current);
    updateOpacityLabel();
    if (m_tracking)
        emit colorChanged(m_current);
}

void Popup::onPickerButtonClicked()
{
    if (!m_pickerEnabled)
        return;
    if (m_pickerButton)
        clearHoverState(m_pickerButton);
    hide();
    emit pickerStarted();
    auto* picker = new CoColorPicker(nullptr);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QScreen* here = screen();
    if (!here)
        here = QGuiApplication::primaryScreen();
    picker->setScreen(qMax(0, QGuiApplication::screens().indexOf(here)));
    connect(picker, &CoColorPicker::picked, this, &Popup::onPickerPicked);
    connect(picker, &CoColorPicker::closed, this, &Popup::onPickerClosed);
    // Showing starts the first grab, so the delay puts 100 ms between hiding the popup and that
    // grab. With the picker as context, the timer does nothing if the picker is gone by then.
    QTimer::singleShot(100, picker, &QWidget::show);
}

// Takes the pick's own alpha rather than the slider's and moves the slider to it: an opaque pick
// with the slider at 128 sets it to 255. A pick equal to the current colour changes and reports
// nothing.
void Popup::onPickerPicked(QColor color)
{
    QColor c = color;
    if (!m_alphaEnabled)
        c.setAlpha(255);
    if (c == m_current)
        return;
    m_current = c;
    m_recommended->setColor(c);
    m_recommended->setSwatchAlpha(c.alpha());
    m_swatch->setColor(c);
    m_swatch->setSwatchAlpha(c.alpha());
    m_hsv->setColor(c);
    m_wheel->setColor(c);
    m_rgb->setColor(c);
    m_preview->setColor(c);
    {
        const QSignalBlocker blocker(m_opacitySlider);
        m_opacitySlider->setValue(c.alpha());
    }
    updateOpacityLabel();
    // The one silent case is the HSV page with tracking off; the popup comes back there, and OK
    // emits the colour. Elsewhere it is emitted even without tracking, which matters on the two
    // preset pages, where onPickerClosedDelayed() closes the popup instead of showing it.
    if (!(m_tabs->currentId() == HsvTab && !m_tracking))
        emit colorChanged(c);
}

void Popup::onPickerClosed()
{
    // The picker emits closed() from inside close() and picked() straight after, so the delay lets
    // onPickerPicked() finish first.
    QTimer::singleShot(100, this, &Popup::onPickerClosedDelayed);
}

void Popup::onPickerClosedDelayed()
{
    emit pickerFinished();
    const int tab = m_tabs->currentId();
    if (tab == RecommendedTab || tab == SwatchTab)
        close();
    else
        show();
}

void Popup::onCopyButtonClicked()
{
    // No '#' is put in front, unlike in the preview; the ARGB form is used only with opacity on.
    const QString text = m_alphaEnabled ? toHexArgb(m_current) : toHexRgb(m_current);
    QGuiApplication::clipboard()->setText(text);
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(this), tr("clipboard/copycomplete"));
}

// Tries the text as ARGB first, then as RGB; text that fits neither leaves the popup as it was.
void Popup::onPasteButtonClicked()
{
    const QString text = QGuiApplication::clipboard()->text();
    QColor c;
    if (parseHexArgb(text, &c)) {
        // With the signals on, so the opacity is taken (and reported) first.
        if (m_alphaEnabled)
            m_opacitySlider->setValue(c.alpha());
    } else if (!parseHexRgb(text, &c)) {
        return;
    }
    // alphaApplied() reads the slider, which is why the pasted alpha had to go there first. An RGB
    // text brings no alpha, so with opacity on and the slider at 128 the pasted colour gets 128.
    m_current = alphaApplied(c);
    m_preview->setColor(m_current);
    if (m_tabs->currentId() >= 0)
        updateTabs(true);
    if (m_tracking)
        emit colorChanged(m_current);
}

} // namespace CoColorButtonPrivate
