/*
 * Docks a left widget beside the right pages, or lets it slide over them from the left edge.
 * m_visible and m_width hold the live state; they are copied into the PanelState of the current
 * tab when the tab or mode changes or the state is saved. Buttons, tabs and modes go through
 * setLeftWidgetVisibility, which sizes the splitter and calls applyLeftWidgetVisibility to move
 * the left panel between its docked and floating holders. Dragging the splitter handle arrives
 * through the event filter instead. That filter also starts the slide-in, and m_floatingLocked
 * holds off the slide-out.
 */
#include "app/MainPanel.h"

#include "app/MainPanel_DummyWidget.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>

namespace {
const char* const StateKey = "MainWindow/MainPanel";
const int FloatingMargin = 32;
const int SlideDuration = 300;

// Adding a widget to a layout also takes it out of its former layout and reparents it, so this one
// call moves the panel between holders. The parent check makes a second call for the same holder
// do nothing.
void takeIntoLayout(QWidget* holder, QWidget* widget)
{
    if (widget->parentWidget() == holder)
        return;
    holder->layout()->addWidget(widget);
}
}

MainPanel::MainPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("mainPanel"));
    setFrameStyle(0);
    setLineWidth(0);

    m_edgeButton = new CoIconButton(QStringLiteral("common_panel_toggle_h"), this);
    m_edgeButton->setObjectName(QStringLiteral("panelEdgeButton"));
    m_edgeButton->setProperty("_style", QStringLiteral("minIcon"));
    m_edgeButton->setCheckable(true);
    m_edgeButton->setChecked(true);
    m_edgeButton->setMinimumHeight(200);
    m_edgeButton->hide();

    m_innerButton = new CoIconButton(QStringLiteral("common_panel_toggle_h"), this);
    m_innerButton->setObjectName(QStringLiteral("panelInnerButton"));
    m_innerButton->setProperty("_style", QStringLiteral("minIcon"));
    m_innerButton->setCheckable(true);
    m_innerButton->setChecked(true);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edgeButton);
    layout->addWidget(m_splitter);

    m_leftPanel = new QFrame(this);
    m_leftPanel->setObjectName(QStringLiteral("leftPanel"));
    auto* leftLayout = new QHBoxLayout(m_leftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftPanel->setProperty("float", false);
    m_leftHolder = new MainPanel_DummyWidget(m_splitter);
    m_leftHolder->setWrappedWidget(m_leftPanel);
    auto* holderLayout = new QHBoxLayout(m_leftHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(m_leftPanel);
    m_splitter->addWidget(m_leftHolder);

    m_floatingHolder = new QWidget(this);
    m_floatingHolder->setObjectName(QStringLiteral("floatingHolder"));
    auto* floatingLayout = new QHBoxLayout(m_floatingHolder);
    // The right margin is empty but still belongs to the holder, so the mouse can stray 32 pixels
    // past the panel before the holder gets its Leave event.
    floatingLayout->setContentsMargins(0, 0, FloatingMargin, 0);
    m_floatingHolder->hide();

    m_rightPanel = new QFrame(this);
    m_rightPanel->setObjectName(QStringLiteral("rightPanel"));
    auto* rightLayout = new QHBoxLayout(m_rightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(m_rightPanel);
    // The inner button lies over the right pages outside their layout, so the event filter places
    // it by hand. Changing the parent hides a widget, hence the show() that follows.
    m_innerButton->setParent(m_rightPanel);
    m_innerButton->show();

    // Index 1 exists only once both sides are added. Just the left side may shrink to zero, and
    // the right side takes up the extra width when the window grows.
    m_splitter->setCollapsible(1, false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    connect(m_edgeButton, &CoIconButton::clicked, this, &MainPanel::onButtonClicked);
    connect(m_innerButton, &CoIconButton::clicked, this, &MainPanel::onButtonClicked);

    m_edgeButton->installEventFilter(this);
    m_splitter->installEventFilter(this);
    m_rightPanel->installEventFilter(this);
    m_leftHolder->installEventFilter(this);
    m_floatingHolder->installEventFilter(this);

    m_slide = new QPropertyAnimation(m_floatingHolder, "geometry", this);
    m_slide->setDuration(SlideDuration);

    loadState();
}

// The states are plain heap objects owned by the map, so they are freed here. Nothing is saved at
// this point: saveState() must have run before.
MainPanel::~MainPanel()
{
    m_slide->stop();
    qDeleteAll(m_states);
    m_states.clear();
}

// Each entry reads "visible in mode 0, visible in mode 1, width": "1,0,250" gives a docked panel
// in mode 0, a hidden one in mode 1 and 250 pixels. Empty parts are kept so that the width stays
// third; entries with fewer than three parts are skipped, leaving that tab to the defaults. The
// mode is not stored and starts at 0.
void MainPanel::loadState()
{
    const QVariantMap map = CoConfigStore::mapValue(QString::fromLatin1(StateKey));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.value().toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() < 3)
            continue;
        auto* state = new PanelState;
        state->visibleMode0 = parts.at(0).toInt() > 0;
        state->visibleMode1 = parts.at(1).toInt() > 0;
        state->width = parts.at(2).toInt();
        state->mode = 0;
        delete m_states.value(it.key(), nullptr);
        m_states.insert(it.key(), state);
    }
}

void MainPanel::saveState()
{
    // The current tab's record may lag behind m_visible and m_width, so it is brought up to date
    // before the map is written.
    storeCurrentTabState();
    QVariantMap map;
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        const PanelState* state = it.value();
        // The editor always brings its browser back in its image-less mode.
        const int first = it.key() == QLatin1String("editor") ? 1 : (state->visibleMode0 ? 1 : 0);
        map.insert(it.key(), QStringLiteral("%1,%2,%3").arg(first).arg(state->visibleMode1 ? 1 : 0).arg(state->width));
    }
    CoConfigStore::setMapValue(QString::fromLatin1(StateKey), map);
}

void MainPanel::setWidgets(QWidget* left, QWidget* right)
{
    if (left)
        m_leftPanel->layout()->addWidget(left);
    if (right)
        m_rightPanel->layout()->addWidget(right);
    // A widget added later is stacked above its older siblings and would cover the button.
    m_innerButton->raise();
}

QWidget* MainPanel::leftWidget() const
{
    QLayoutItem* item = m_leftPanel->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

// The slots are optional: a left widget without the named slot is passed over. The direct call
// finishes before this returns, so the started and finished notices really enclose the move of the
// panel.
void MainPanel::invokeOnLeftWidget(const char* slot)
{
    QWidget* widget = leftWidget();
    if (!widget)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (widget->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(widget, slot, Qt::DirectConnection);
}

void MainPanel::storeCurrentTabState()
{
    if (m_currentTab.isEmpty())
        return;
    PanelState* state = m_states.value(m_currentTab, nullptr);
    if (!state)
        return;
    if (state->mode == 1)
        state->visibleMode1 = m_visible;
    else
        state->visibleMode0 = m_visible;
    state->width = m_width;
}

// The old tab is stored before m_currentTab changes, otherwise its state would land in the new
// tab's record. A tab seen for the first time gets the PanelState defaults: visible, 300 wide,
// mode 0.
void MainPanel::setCurrentTab(const QString& tab)
{
    if (tab == m_currentTab)
        return;
    storeCurrentTabState();
    m_currentTab = tab;
    PanelState* state = m_states.value(tab, nullptr);
    if (!state) {
        state = new PanelState;
        m_states.insert(tab, state);
    }
    m_visible = state->mode == 1 ? state->visibleMode1 : state->visibleMode0;
    m_width = state->width;
    setLeftWidgetVisibility(m_visible);
}

void MainPanel::setLeftWidgetVisibilityMode(bool editor)
{
    if (m_currentTab.isEmpty())
        return;
    PanelState* state = m_states.value(m_currentTab, nullptr);
    const int mode = editor ? 1 : 0;
    if (!state || state->mode == mode)
        return;
    // Leaving mode 1 keeps what the user had there, while leaving mode 0 records the panel as
    // visible. A panel hidden in mode 0 is therefore docked again after a trip to mode 1 and back.
    if (state->mode == 1)
        state->visibleMode1 = m_visible;
    else
        state->visibleMode0 = true;
    state->width = m_width;
    state->mode = mode;
    m_visible = mode == 1 ? state->visibleMode1 : state->visibleMode0;
    m_width = state->width;
    setLeftWidgetVisibility(m_visible);
}

void MainPanel::setLeftWidgetVisibility(bool visible)
{
    // While locked, a request to hide is dropped because the panel is already floating; a request
    // to dock ends the lock and goes on.
    if (m_floatingLocked) {
        // A menu or dialog of the browser may be open over the pages.
        if (!visible)
            return;
        m_floatingLocked = false;
    }
    m_slide->stop();
    m_floatingShown = false;
    m_visible = visible;

    const int handle = m_splitter->handleWidth();
    if (visible) {
        // A stored width below the minimum of the left panel is raised to it. With a panel 1000
        // wide, m_width 300 and a handle of 5, the sizes become 300 and 695.
        const int w = qMax(m_width, m_leftPanel->minimumSizeHint().width());
        m_splitter->setSizes({w, qMax(0, width() - w - handle)});
    } else {
        m_splitter->setSizes({0, qMax(0, width() - handle)});
    }
    applyLeftWidgetVisibility(visible);
}

// Can run twice for one change, since setSizes() may already have led here through the resize of
// the left holder. The buttons are connected by clicked, which setChecked() does not emit, so
// setting them causes no loop.
void MainPanel::applyLeftWidgetVisibility(bool visible)
{
    m_edgeButton->setChecked(visible);
    m_edgeButton->setVisible(!visible);
    m_innerButton->setChecked(visible);
    m_innerButton->setVisible(visible);

    invokeOnLeftWidget("panelChangeStarted");
    if (visible) {
        m_floatingHolder->hide();
        takeIntoLayout(m_leftHolder, m_leftPanel);
        m_leftPanel->setProperty("float", false);
    } else {
        m_floatingHolder->show();
        m_floatingHolder->raise();
        // Parked far off to the left, the holder stays shown to Qt but out of sight until the
        // slide brings it in.
        m_floatingHolder->move(-10000000, 0);
        takeIntoLayout(m_floatingHolder, m_leftPanel);
        m_leftPanel->setProperty("float", true);
    }
    // Style sheet rules that depend on a property are not evaluated again when it changes, so the
    // panel is polished anew after "float" is set.
    m_leftPanel->style()->unpolish(m_leftPanel);
    m_leftPanel->style()->polish(m_leftPanel);
    m_leftPanel->update();
    m_leftPanel->setStyleSheet(m_leftPanel->styleSheet());
    invokeOnLeftWidget("panelChangeFinished");
}

// The button has already toggled when clicked arrives: the unchecked edge button reports true and
// docks, the checked inner button reports false and hides.
void MainPanel::onButtonClicked(bool checked)
{
    setLeftWidgetVisibility(checked);
}

void MainPanel::hideFloatingLeftWidget()
{
    if (!m_floatingShown)
        return;
    m_slide->stop();
    m_floatingShown = false;
    const QRect from = m_floatingHolder->geometry();
    QRect to = from;
    // One pixel beyond its own width: a holder 332 wide ends at x = -333.
    to.moveLeft(-(from.width() + 1));
    m_slide->setEasingCurve(QEasingCurve::InQuad);
    m_slide->setStartValue(from);
    m_slide->setEndValue(to);
    m_slide->start();
}

void MainPanel::lockLeftWidgetFloating(bool lock)
{
    if (lock) {
        // Locking takes hold only if the panel is floating in view at this moment.
        m_floatingLocked = m_floatingShown;
        return;
    }
    if (m_floatingLocked) {
        // Leave events were ignored during the lock, so the cursor is checked now; if it has gone,
        // the panel slides out.
        const QRect holder(m_floatingHolder->mapToGlobal(QPoint(0, 0)), m_floatingHolder->size());
        if (!holder.contains(QCursor::pos())) {
            m_floatingLocked = false;
            hideFloatingLeftWidget();
        }
    }
    m_floatingLocked = false;
}

bool MainPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        if (!m_floatingLocked)
            hideFloatingLeftWidget();
    } else if (event->type() == QEvent::Leave) {
        // Leave alone is not enough: the cursor must also be outside the panel's rectangle on the
        // screen.
        const QRect panel(mapToGlobal(QPoint(0, 0)), size());
        if (!panel.contains(QCursor::pos()) && !m_floatingLocked)
            hideFloatingLeftWidget();
    }
    return QFrame::event(event);
}

bool MainPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        // The first real resize has no valid old width; the stored width is applied here because
        // sizes set earlier had no real space to divide.
        if (resize->oldSize().width() <= 0) {
            const int a = m_visible ? qMax(m_width, m_leftPanel->minimumSizeHint().width()) : 0;
            m_splitter->setSizes({a, qMax(0, resize->size().width() - a - m_splitter->handleWidth())});
        }
    } else if (watched == m_leftHolder && event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        // A size of zero means collapsed. m_width is then left alone, so docking again restores
        // the last width in use.
        const int left = m_splitter->sizes().value(0);
        m_visible = left > 0;
        if (left > 0) {
            m_width = left;
            // Kept ready while docked: a holder 300 wide gives a floating one of 332, margin
            // included.
            m_floatingHolder->resize(resize->size().width() + FloatingMargin, resize->size().height());
        } else {
            m_floatingHolder->resize(m_width + FloatingMargin, resize->size().height());
        }
        // Dragging the splitter handle to zero hides the browser like the inner button.
        if (m_visible && !m_innerButton->isChecked())
            applyLeftWidgetVisibility(true);
        else if (!m_visible && m_innerButton->isChecked())
            applyLeftWidgetVisibility(false);
    } else if (watched == m_rightPanel && event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        m_innerButton->move(0, (resize->size().height() - m_innerButton->height()) / 2);
    } else if (watched == m_edgeButton && event->type() == QEvent::Enter) {
        // Starts from wherever the holder stands, so a slide-out under way turns round without a
        // jump. It stops to the right of the edge button, which stays free to be clicked.
        if (!m_edgeButton->isChecked() && !m_floatingShown) {
            m_slide->stop();
            m_floatingShown = true;
            const QRect from = m_floatingHolder->geometry();
            QRect to = from;
            to.moveLeft(m_edgeButton->width());
            m_floatingHolder->raise();
            m_slide->setEasingCurve(QEasingCurve::OutQuad);
            m_slide->setStartValue(from);
            m_slide->setEndValue(to);
            m_slide->start();
        }
    } else if (watched == m_floatingHolder && event->type() == QEvent::Leave) {
        if (!m_floatingLocked)
            hideFloatingLeftWidget();
    }
    // The base class returns false, so the watched widgets still handle these events themselves.
    return QFrame::eventFilter(watched, event);
}
