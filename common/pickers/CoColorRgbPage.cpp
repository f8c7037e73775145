/*
 * Edits one opaque colour through three sliders, three spin boxes and a hex field that follow each
 * other. A new colour from one of them is stored in m_color, emitted through colorChanged() and
 * then put through setColor(), which brings the other controls into line. Return in the hex field
 * emits colorSelected() if the text can be read.
 */
#include "common/pickers/CoColorRgbPage.h"

#include "common/pickers/ColorHexText.h"
#include "common/widgets/CoSlider.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>

namespace CoColorButtonPrivate {

namespace {

int channelOf(const QColor& color, int channel)
{
    const QColor c = color.toRgb();
    return channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue();
}

bool readHex(const QString& text, QColor* color)
{
    return parseHexArgb(text, color) || parseHexRgb(text, color);
}

} // namespace

RGBTabWidget::RGBTabWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 20, 0, 0);
    const QString names[3] = {tr("color/red"), tr("color/green"), tr("color/blue")};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(names[i], this), i, 0);
        m_sliders[i] = new CoSlider(this);
        m_sliders[i]->setRange(0, 255);
        m_sliders[i]->setTracking(true);
        grid->addWidget(m_sliders[i], i, 1, 1, 4);
        m_spins[i] = new QSpinBox(this);
        m_spins[i]->setRange(0, 255);
        grid->addWidget(m_spins[i], i, 5);
        m_sliders[i]->installEventFilter(this);
        m_spins[i]->installEventFilter(this);
        connect(m_sliders[i], &CoSlider::valueChanged, this, &RGBTabWidget::onValueChanged);
        connect(m_spins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &RGBTabWidget::onValueChanged);
    }
    auto* hexRow = new QHBoxLayout;
    hexRow->setContentsMargins(0, 10, 0, 0);
    hexRow->addWidget(new QLabel(QStringLiteral("#"), this), 0, Qt::AlignRight | Qt::AlignVCenter);
    m_hex = new QLineEdit(this);
    m_hex->setAlignment(Qt::AlignCenter);
    // Allows up to six hex digits but does not demand six, so readHex() may be given shorter text
    // while the user types.
    m_hex->setInputMask(QStringLiteral("hhhhhh"));
    m_hex->setText(QStringLiteral("ffffff"));
    m_hex->setFixedWidth(70);
    m_hex->setSizePolicy(QSizePolicy::Minimum, m_hex->sizePolicy().verticalPolicy());
    hexRow->addWidget(m_hex);
    grid->addLayout(hexRow, 3, 0, 1, 6);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    connect(m_hex, &QLineEdit::textEdited, this, &RGBTabWidget::onHexEdited);
    connect(m_hex, &QLineEdit::returnPressed, this, &RGBTabWidget::onHexReturnPressed);
    setColor(m_color);
}

bool RGBTabWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel scrolls whatever holds the page instead of changing a channel.
    if (event->type() == QEvent::Wheel) {
        // Returning true keeps the event from the slider or spin box; left ignored, it goes on to
        // the parent.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RGBTabWidget::onValueChanged(int value)
{
    QObject* from = sender();
    int channel = -1;
    for (int i = 0; i < 3; ++i) {
        if (from == m_sliders[i] || from == m_spins[i])
            channel = i;
    }
    if (channel < 0)
        return;
    // Only the moved channel is replaced: from ff8000, green set to 64 gives ff4000, and
    // setColor() then moves green's other control to 64 and rewrites the hex field.
    QColor c = m_color.toRgb();
    if (channel == 0)
        c.setRed(value);
    else if (channel == 1)
        c.setGreen(value);
    else
        c.setBlue(value);
    if (c == m_color)
        return;
    m_color = c;
    emit colorChanged(c);
    setColor(c);
}

void RGBTabWidget::onHexEdited(const QString& text)
{
    if (sender() != m_hex)
        return;
    QColor c;
    // Text that cannot be read yet leaves the colour and the other controls alone.
    if (!readHex(text, &c))
        return;
    if (c == m_color)
        return;
    m_color = c;
    emit colorChanged(c);
    setColor(c);
}

void RGBTabWidget::onHexReturnPressed()
{
    QColor c;
    // Emits even when the colour is the present one, because Return confirms a choice.
    if (readHex(m_hex->text(), &c))
        emit colorSelected(c);
}

void RGBTabWidget::onColorChanged(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged(color);
}

void RGBTabWidget::setColor(const QColor& color)
{
    QColor c = color;
    c.setAlpha(255);
    m_color = c;
    for (int i = 0; i < 3; ++i) {
        // Without the blockers, a setValue() that changes a control would come back through
        // onValueChanged().
        const QSignalBlocker sliderBlocker(m_sliders[i]);
        const QSignalBlocker spinBlocker(m_spins[i]);
        m_sliders[i]->setValue(channelOf(c, i));
        m_spins[i]->setValue(channelOf(c, i));
    }
    QColor shown;
    // Text that already reads as this colour is kept, so the cursor stays in place and the letters
    // keep their case while the user types. setText() does not emit textEdited(), so onHexEdited()
    // is not called.
    if (!(readHex(m_hex->text(), &shown) && shown == color))
        m_hex->setText(toHexRgb(c));
}

} // namespace CoColorButtonPrivate
