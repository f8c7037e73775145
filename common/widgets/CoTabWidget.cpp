/*
 * Builds a bar of buttons above a stack of pages and ties them together by ids the caller gives.
 * Tabs join the exclusive m_group and may own a page, whose stack position is kept in m_pageIndex;
 * action buttons are recorded in m_buttons only and show no page. A clicked tab goes through
 * onValueChanged, which switches the page and then emits valueChanged; an action button emits the
 * same signal from onButtonClicked. Dynamic properties such as _first and _last describe a
 * button's place in the bar for style rules.
 */
#include "common/widgets/CoTabWidget.h"

#include "common/widgets/CoIconButton.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char kTransparentSheet[] = "background: transparent;";
const char kStretchSheet[] = "qproperty-stretch: stretchIcon;";

// A button's own declarations sit inside one rule for the button class, so they do not
// cascade to the tooltip label Qt parents to the button.
const char kScopeOpen[] = "CoIconButton { ";
const char kScopeClose[] = " }";

QString declarationsOf(const QString& sheet)
{
    // Undoes scopedSheet, so new declarations can be added inside the one rule instead of after
    // its closing brace. A sheet without the exact wrapper comes back unchanged.
    const QLatin1String open(kScopeOpen);
    const QLatin1String close(kScopeClose);
    if (sheet.startsWith(open) && sheet.endsWith(close))
        return sheet.mid(open.size(), sheet.size() - open.size() - close.size());
    return sheet;
}

QString scopedSheet(const QString& declarations)
{
    if (declarations.isEmpty())
        return QString();
    return QLatin1String(kScopeOpen) + declarations + QLatin1String(kScopeClose);
}

CoIconButton* makeIconButton(const QString& iconName)
{
    return iconName.isEmpty() ? new CoIconButton() : new CoIconButton(iconName);
}

} // namespace

CoTabWidget::CoTabWidget(int columns, QWidget* parent)
    : QWidget(parent)
    , m_columns(columns)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    // Exactly one of m_gridLayout and m_rowLayout is created, and later code tests these pointers
    // to tell the modes apart. A column count of 0 or less means a single row.
    if (m_columns > 0) {
        m_gridLayout = new QGridLayout();
        m_gridLayout->setContentsMargins(0, 0, 0, 0);
        m_gridLayout->setHorizontalSpacing(0);
        m_gridLayout->setVerticalSpacing(0);
        m_layout->addLayout(m_gridLayout);
    } else {
        m_rowLayout = new QHBoxLayout();
        m_rowLayout->setContentsMargins(0, 0, 0, 0);
        m_rowLayout->setSpacing(0);
        m_layout->addLayout(m_rowLayout);
    }

    m_group = new QButtonGroup(this);
    // idClicked follows a click, by the user or through click(), but not setChecked; the silent
    // form of setCurrentId relies on this.
    connect(m_group, &QButtonGroup::idClicked, this, &CoTabWidget::onValueChanged);

    m_frameBox = new QGroupBox(this);
    m_frameBox->setFlat(true);
    new QVBoxLayout(m_frameBox);
    m_layout->addWidget(m_frameBox);
    m_frameBox->hide();

    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack);
}

QLayout* CoTabWidget::tabBarLayout() const
{
    if (m_gridLayout)
        return m_gridLayout;
    return m_rowLayout;
}

void CoTabWidget::addTab(int id, const QString& text, QWidget* page, int stretch)
{
    auto* button = new CoIconButton();
    button->setText(text);
    placeTab(id, button, page, stretch, false);
}

void CoTabWidget::addIconTab(int id, const QString& iconName, QWidget* page, int stretch)
{
    placeTab(id, makeIconButton(iconName), page, stretch, true);
}

void CoTabWidget::addIconTab(int id, const QStringList& folderAndName, QWidget* page, int stretch)
{
    if (folderAndName.size() != 2)
        return;
    auto* button = new CoIconButton();
    button->setIconFolder(folderAndName.at(0));
    button->setIconName(folderAndName.at(1));
    placeTab(id, button, page, stretch, true);
}

void CoTabWidget::placeTab(int id, CoIconButton* button, QWidget* page, int stretch, bool iconTab)
{
    // Checkable comes first because setChecked has no effect on a button that is not checkable.
    // The group must still lack this button when its emptiness is tested, so placeButton comes
    // later.
    button->setCheckable(true);
    // The first tab starts checked.
    button->setChecked(m_group->buttons().isEmpty());
    button->setProperty("_tab", true);
    button->setProperty("_nobottomborder", false);
    if (iconTab) {
        button->useTabColorSet();
        button->setStyleSheet(scopedSheet(QLatin1String(kStretchSheet)));
    }
    placeButton(id, button, stretch, true);
    recordPage(id, page);
}

void CoTabWidget::addButton(int id, const QString& iconName, int stretch)
{
    CoIconButton* button = makeIconButton(iconName);
    button->setStyleSheet(scopedSheet(QLatin1String(kStretchSheet)));
    // The button stays out of m_group, so its id travels in a property for onButtonClicked to
    // read.
    button->setProperty("_button_id", id);
    button->setProperty("_tab", true);
    button->setProperty("_first", true);
    button->setProperty("_last", true);
    button->useTabColorSet();
    connect(button, &CoIconButton::clicked, this, &CoTabWidget::onButtonClicked);
    placeButton(id, button, stretch, false);
}

void CoTabWidget::addStretch(int stretch)
{
    if (m_rowLayout)
        m_rowLayout->addStretch(stretch);
}

void CoTabWidget::addSpacing(int pixels)
{
    if (m_rowLayout)
        m_rowLayout->addSpacing(pixels);
}

void CoTabWidget::setWidget(int id, QWidget* page)
{
    recordPage(id, page);
}

void CoTabWidget::placeButton(int id, QAbstractButton* button, int stretch, bool tab)
{
    if (m_rowLayout) {
        m_rowLayout->addWidget(button, stretch);
    } else {
        // Action buttons do not take a grid cell of their own.
        const int k = m_group->buttons().size();
        // k counts the tabs already in the group, so this must run before addButton below: with 3
        // columns and 4 tabs present, k is 4 and the new one goes to row 1, column 1.
        m_gridLayout->addWidget(button, k / m_columns, k % m_columns);
    }
    m_buttons.insert(id, button);
    if (tab) {
        m_group->addButton(button, id);
        // A new tab takes over the end of the bar, so the former last tab may have to lose its
        // _last mark.
        updateBorders(false);
    }
}

void CoTabWidget::recordPage(int id, QWidget* page)
{
    if (page)
        m_pageIndex.insert(id, m_stack->addWidget(page));
}

void CoTabWidget::setCurrentId(int id, bool silent)
{
    // The page is switched here because the silent path never reaches onValueChanged. An id
    // without a recorded page selects the first one.
    if (m_stack->count() > 0) {
        const int index = m_pageIndex.value(id, 0);
        if (index < m_stack->count())
            m_stack->setCurrentIndex(index);
    }
    QAbstractButton* button = m_group->button(id);
    if (!button)
        return;
    if (!silent) {
        button->click();
        return;
    }
    // The group is exclusive: checking one unchecks the others, and nothing reaches
    // valueChanged because no click happened.
    button->setChecked(true);
}

int CoTabWidget::currentId() const
{
    return m_group->checkedId();
}

int CoTabWidget::count() const
{
    return m_group->buttons().size();
}

QWidget* CoTabWidget::widget(int id) const
{
    if (id < 0)
        id = m_group->checkedId();
    return m_buttons.value(id, nullptr);
}

QWidget* CoTabWidget::page(int id) const
{
    if (id < 0)
        id = m_group->checkedId();
    // The page recorded for the tab; a tab without one falls back to the position of its id.
    return m_stack->widget(m_pageIndex.value(id, id));
}

// An id of -1 means every recorded button, action buttons included; other negative ids mean the
// checked tab; the rest name one button. Nothing found gives an empty list, so the callers' loops
// do nothing.
QList<QAbstractButton*> CoTabWidget::targets(int id) const
{
    if (id == -1)
        return m_buttons.values();
    if (id < 0) {
        if (QAbstractButton* checked = m_group->checkedButton())
            return {checked};
        return {};
    }
    if (QAbstractButton* button = m_buttons.value(id, nullptr))
        return {button};
    return {};
}

// Unlike in targets, -1 here means the checked tab, not all buttons.
QAbstractButton* CoTabWidget::checkedOrRecorded(int id) const
{
    if (id < 0)
        return m_group->checkedButton();
    return m_buttons.value(id, nullptr);
}

void CoTabWidget::repolish(QWidget* widget)
{
    // Style sheet rules that select on a dynamic property are not evaluated again when it changes;
    // unpolish and polish force that.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void CoTabWidget::setLookProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

void CoTabWidget::setTabProperty(int id, const char* name, const QVariant& value)
{
    for (QAbstractButton* button : targets(id))
        setLookProperty(button, name, value);
}

void CoTabWidget::setTabLast(int id, bool last)
{
    for (QAbstractButton* button : targets(id))
        setLookProperty(button, "_last", last);
}

void CoTabWidget::appendTabStyleSheet(int id, const QString& text)
{
    // The old rule is unwrapped, extended and wrapped again: CoIconButton { a: 1; } plus b: 2;
    // gives CoIconButton { a: 1;b: 2; }. The text must therefore be plain declarations, without
    // selector or braces.
    for (QAbstractButton* button : targets(id))
        button->setStyleSheet(scopedSheet(declarationsOf(button->styleSheet()) + text));
}

void CoTabWidget::setTabTransparent(int id, bool transparent)
{
    const QString sheet = QLatin1String(kTransparentSheet);
    for (QAbstractButton* button : targets(id)) {
        auto* iconButton = qobject_cast<CoIconButton*>(button);
        if (transparent) {
            if (iconButton)
                iconButton->setIconColorSet(QString());
            setLookProperty(button, "_forcetransparent", true);
            button->setStyleSheet(scopedSheet(declarationsOf(button->styleSheet()) + sheet));
        } else {
            if (iconButton)
                iconButton->useTabColorSet();
            setLookProperty(button, "_forcetransparent", false);
            // Take back the background appended by the transparent form.
            QString current = declarationsOf(button->styleSheet());
            const int at = current.lastIndexOf(sheet);
            if (at >= 0) {
                current.remove(at, sheet.size());
                button->setStyleSheet(scopedSheet(current));
            }
        }
        button->update();
    }
}

void CoTabWidget::setTabVisible(int id, bool visible)
{
    const QList<QAbstractButton*> buttons = targets(id);
    for (QAbstractButton* button : buttons)
        button->setVisible(visible);
    // Hiding or showing one tab can move the end of the bar. Action buttons are not in the group
    // and keep the marks set by addButton.
    if (id != -1 && buttons.size() == 1 && m_group->buttons().contains(buttons.first()))
        updateBorders(true);
}

void CoTabWidget::setTabIconName(int id, const QString& name)
{
    auto* button = qobject_cast<CoIconButton*>(checkedOrRecorded(id));
    if (button && button->iconName() != name)
        button->setIconName(name);
}

void CoTabWidget::setTabToolTip(int id, const QString& text)
{
    if (auto* button = qobject_cast<CoIconButton*>(checkedOrRecorded(id)))
        button->setToolTip(text);
}

void CoTabWidget::setTabText(int id, const QString& text)
{
    if (id < 0)
        return;
    if (auto* button = qobject_cast<CoIconButton*>(m_group->button(id)))
        button->setText(text);
}

void CoTabWidget::setPageEnabled(int id, bool enabled)
{
    if (id == -1) {
        m_stack->setEnabled(enabled);
        return;
    }
    // A disabled stack would keep the page disabled whatever its own state, so the stack is
    // enabled before the single page is set.
    m_stack->setEnabled(true);
    if (QWidget* page = m_stack->widget(m_pageIndex.value(id, 0)))
        page->setEnabled(enabled);
}

void CoTabWidget::setFramed(bool framed)
{
    QLayout* frameLayout = m_frameBox->layout();
    if (framed) {
        m_layout->removeWidget(m_stack);
        frameLayout->addWidget(m_stack);
        m_frameBox->show();
    } else {
        frameLayout->removeWidget(m_stack);
        m_layout->addWidget(m_stack);
        m_frameBox->hide();
    }
    // In grid mode updateBorders sets _nobottomborder by row, so the frame changes it only for a
    // single row of buttons.
    if (m_rowLayout) {
        for (QAbstractButton* button : m_buttons)
            setLookProperty(button, "_nobottomborder", framed);
    }
    m_layout->setSpacing(framed ? 0 : -1);
}

void CoTabWidget::setPagesVisible(bool visible)
{
    setFramed(visible);
    m_stack->setVisible(visible);
}

void CoTabWidget::onValueChanged(int id)
{
    // The page changes before the signal, so receivers already see the new one.
    if (m_stack->count() > 0) {
        const int index = m_pageIndex.value(id, 0);
        if (index < m_stack->count())
            m_stack->setCurrentIndex(index);
    }
    emit valueChanged(id);
}

void CoTabWidget::onButtonClicked()
{
    QObject* button = sender();
    if (!button)
        return;
    emit valueChanged(button->property("_button_id").toInt());
}

void CoTabWidget::updateBorders(bool visibleOnly)
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    const int n = buttons.size();
    const bool grid = m_columns > 0;
    for (int i = 0; i < n; ++i) {
        QAbstractButton* button = buttons.at(i);
        // isHidden reflects the button's own hiding; isVisible would also be false while the whole
        // widget is not shown yet.
        if (visibleOnly && button->isHidden())
            continue;
        // The group keeps tabs in the order of adding, so i matches the cell chosen in
        // placeButton.
        const int c = grid ? i % m_columns : i;
        const int row = grid ? i / m_columns : 0;
        if (c == 0 && !button->property("_first").toBool()) {
            button->setProperty("_first", true);
            repolish(button);
        }
        // In row mode m_columns is 0 or less, so only the final tab matches. With 3 columns and 5
        // tabs, indexes 2 and 4 are last.
        bool last = (c + 1 == m_columns) || (i == n - 1);
        if (!last && visibleOnly) {
            // Assume last until a tab that is not hidden follows in the same row: with tabs 0, 1
            // and 2 in one row and 2 hidden, tab 1 becomes last.
            last = true;
            for (int j = i + 1; j < n; ++j) {
                if (grid && j / m_columns != row)
                    break;
                if (!buttons.at(j)->isHidden()) {
                    last = false;
                    break;
                }
            }
        }
        setLookProperty(button, "_last", last);
    }
    if (grid && n > 0) {
        // Tabs in rows above the bottom one are marked: 5 tabs in 3 columns give lastRow 1, so
        // tabs 0 to 2 get the property.
        const int lastRow = (n - 1) / m_columns;
        for (int i = 0; i < n; ++i) {
            if (i / m_columns != lastRow)
                setLookProperty(buttons.at(i), "_nobottomborder", true);
        }
    }
}
