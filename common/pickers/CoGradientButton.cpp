/*
 * Shows a gradient on a button and edits it through a popup created anew for each click.
 * onButtonClicked() hands the popup the gradient and the settings; the popup's reports come back
 * through onGradientChanged(), which stores, repaints and passes them on. While a screen colour
 * picker runs, the registered popups are hidden and then shown again.
 */
#include "common/pickers/CoGradientButton.h"

#include "common/pickers/CoGradientButtonPopup.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/IconTools.h"
#include "common/shell/Themes.h"

#include <QPainter>

CoGradientButton::CoGradientButton(QWidget* parent)
    : CoBrushItemButton(parent)
{
    m_gradient.setEnabled(true);
    connect(this, &CoGradientButton::clicked, this, &CoGradientButton::onButtonClicked);
}

CoGradientButton::~CoGradientButton() = default;

void CoGradientButton::setGradient(const CoGradientData& gradient)
{
    m_gradient = gradient;
    // The assigned copy brings its own enabled flag, so it is set again after each assignment.
    m_gradient.setEnabled(true);
    update();
}

bool CoGradientButton::isStyleEnabled(int style) const
{
    // A style outside 0..3 counts as disabled; the range test must stay ahead of the array access.
    return style >= 0 && style < 4 && m_styleEnabled[style];
}

void CoGradientButton::setStyleEnabled(int style, bool on)
{
    if (style >= 0 && style < 4)
        m_styleEnabled[style] = on;
}

void CoGradientButton::addPopupToHide(CoPopup* popup)
{
    m_popupsToHide.append(popup);
}

void CoGradientButton::resizeEvent(QResizeEvent* event)
{
    CoBrushItemButton::resizeEvent(event);
    update();
}

void CoGradientButton::drawContent(QPainter* painter, const QRectF& rect)
{
    // The tile goes down first so that it shows through the translucent parts of the gradient.
    painter->fillRect(rect, QBrush(transparencyPatternPixmap()));
    painter->fillRect(rect, m_gradient.toBrush(rect));
}

void CoGradientButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new CoGradientButtonPrivate::Popup(window());
    for (int style = 0; style < 4; ++style)
        popup->setStyleEnabled(style, m_styleEnabled[style]);
    popup->setAngleEnabled(m_angleEnabled);
    // The popup deletes itself on closing, and the guarded m_popup then becomes null.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->setTracking(m_tracking);
    // Also becomes the popup's opening value, which Cancel goes back to when tracking.
    popup->setGradient(m_gradient);
    connect(popup, &CoGradientButtonPrivate::Popup::gradientChanged, this, &CoGradientButton::onGradientChanged);
    connect(popup, &CoGradientButtonPrivate::Popup::pickerStarted, this, &CoGradientButton::onPickerStarted);
    connect(popup, &CoGradientButtonPrivate::Popup::pickerFinished, this, &CoGradientButton::onPickerFinished);
    m_popup = popup;
    popup->show();
}

void CoGradientButton::onGradientChanged(CoGradientData gradient)
{
    m_gradient = gradient;
    m_gradient.setEnabled(true);
    update();
    emit gradientChanged(m_gradient);
}

void CoGradientButton::onPickerStarted()
{
    // Hides the popup added last first; onPickerFinished() shows them in the order they were
    // added.
    for (int i = m_popupsToHide.size() - 1; i >= 0; --i) {
        if (m_popupsToHide.at(i))
            m_popupsToHide.at(i)->hide();
    }
    emit pickerStarted();
}

void CoGradientButton::onPickerFinished()
{
    // Listeners hear of the end before the registered popups are back on screen.
    emit pickerFinished();
    for (const QPointer<CoPopup>& popup : qAsConst(m_popupsToHide)) {
        if (popup)
            popup->show();
    }
}
