/*
 * Adjusts the base style in a few places and passes everything else through: shortcuts in menus,
 * the place and width of combo box lists, the text cursor and some hints. The overrides keep no
 * state of their own.
 */
#include "app/MainProxyStyle.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStyleOptionComboBox>

MainProxyStyle::MainProxyStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void MainProxyStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        // Covers the actions present when the menu is polished; Qt may otherwise leave shortcuts
        // out of context menus.
        const auto actions = menu->actions();
        for (QAction* action : actions)
            action->setShortcutVisibleInContextMenu(true);
    }
}

QRect MainProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl subControl, const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_ComboBox || subControl != SC_ComboBoxListBoxPopup || !option
        || option->type != QStyleOption::SO_ComboBox || option->version < 1)
        return rect;

    // The drop-down list is at least as wide as the widest item, centred on the box.
    int wanted = 0;
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        const QFontMetrics metrics(combo->font());
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i) {
            int w = metrics.horizontalAdvance(combo->itemText(i));
            if (!combo->itemIcon(i).isNull())
                w += combo->iconSize().width() + 4;
            // An icon adds its width and a gap of 4 pixels to the text of its item.
            widest = qMax(widest, w);
        }
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(combo);
        // Adds the frame and arrow of the style to the bare text width; the box's own width is the
        // lower limit.
        const QSize size = combo->style()->sizeFromContents(CT_ComboBox, &comboOption, QSize(widest, 0), combo);
        wanted = qMax(size.width(), combo->width());
    }
    // Moving the left edge changes the width, so this comes before the comparison. With 100 left
    // and 160 wanted, the list grows by 60 and shifts by -30, half on each side.
    rect.setLeft(option->rect.x() + 4);
    rect.setTop(option->rect.y() + 1);
    if (rect.width() < wanted) {
        const int w = rect.width();
        rect.setWidth(wanted);
        rect.translate((w - wanted) / 2, 0);
    }
    return rect;
}

int MainProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_TextCursorWidth)
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int MainProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
    case SH_ToolTip_FallAsleepDelay:
    // Zero makes the list open as a drop-down rather than a menu laid over the current item.
    case SH_ComboBox_Popup:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
