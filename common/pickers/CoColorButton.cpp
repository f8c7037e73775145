/*
 * Paints a colour swatch and opens a new popup on each click, set up from the button's current
 * state. The popup's signals come back to slots that store the colour and pass the news to the
 * owner. While the screen picker runs, the registered popups are hidden.
 */
#include "common/pickers/CoColorButton.h"

#include "common/pickers/CoColorPopup.h"
#include "common/shell/Themes.h"
#include "common/widgets/IconTools.h"

#include <QPainter>

CoColorButton::CoColorButton(QWidget* parent)
    : CoAbstractButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &CoColorButton::onButtonClicked);
}

void CoColorButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CoColorButton::addPopupToHide(CoPopup* popup)
{
    m_popupsToHide.append(popup);
}

void CoColorButton::drawContent(QPainter* painter, const QRectF& rect)
{
    painter->save();
    // The pattern shows through wherever the colour's alpha is below 255.
    painter->fillRect(rect, QBrush(transparencyPatternPixmap()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawRect(rect);
    painter->restore();
}

void CoColorButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new CoColorButtonPrivate::Popup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAlphaEnabled(m_alphaEnabled);
    popup->setPickerEnabled(m_pickerEnabled);
    popup->setTracking(m_tracking);
    popup->setColor(m_color);
    // Connected after the set-up above, so nothing emitted during it can reach the owner as a
    // user's change.
    connect(popup, &CoColorButtonPrivate::Popup::colorChanged, this, &CoColorButton::onColorChanged);
    connect(popup, &CoColorButtonPrivate::Popup::pickerStarted, this, &CoColorButton::onPickerStarted);
    connect(popup, &CoColorButtonPrivate::Popup::pickerFinished, this, &CoColorButton::onPickerFinished);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void CoColorButton::onColorChanged(QColor color)
{
    // A repeated colour ends here, so the owner hears of each change once.
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged(color);
}

void CoColorButton::onPickerStarted()
{
    for (int i = m_popupsToHide.size() - 1; i >= 0; --i) {
        // The list holds guarded pointers: a popup deleted since it was added reads as null and is
        // skipped.
        if (CoPopup* popup = m_popupsToHide.at(i))
            popup->hide();
    }
    emit pickerStarted();
}

void CoColorButton::onPickerFinished()
{
    // Mirrors the start: there the popups hide before the signal, here the signal goes out before
    // they show again.
    emit pickerFinished();
    for (const QPointer<CoPopup>& popup : qAsConst(m_popupsToHide)) {
        if (popup)
            popup->show();
    }
}
