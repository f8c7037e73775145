/*
 * Lays a panel over its host, builds the box, buttons, mask area and waiting display, and runs its
 * processing and closing. A change goes through scheduleProcess() to a short timer, which marks
 * the panel busy and calls the subclass's process(); results come back through
 * onProcessFinished(), and finishProcess() makes the panel free for the next request. Closing goes
 * through done(), which either completes at once or leaves a flag that finishProcess() or the
 * waiting display's hiding picks up later. The busy and closing flags and the count of runs in
 * flight tie these paths together.
 */
#include "editor/pagebase/EditorPanel.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/core/HistoryManager.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds plain pointers in order of creation; they stay valid because the constructor adds each
// panel and the destructor removes it.
QList<EditorPanel*>& registry()
{
    static QList<EditorPanel*> panels;
    return panels;
}

} // namespace

// A type other than Widget is taken as Float. The panel ends up hidden, and showPanel() brings it
// up.
EditorPanel::EditorPanel(QWidget* host, const QMargins& margins, int type)
    : QFrame(host)
    , m_type(type == Widget ? Widget : Float)
    , m_margins(margins)
{
    // Registered by name so that an ActionProperty can travel through queued signal connections.
    qRegisterMetaType<ActionProperty>("ActionProperty");
    registry().append(this);
    setProperty("_panelType", m_type == Widget ? QStringLiteral("widget") : QStringLiteral("float"));
    if (host)
        host->installEventFilter(this);
    // The panel is still hidden, so Qt holds the resize event back until it is shown; by then the
    // box that layoutBox() works on exists.
    placeOverHost();

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("box"));
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);

    m_top = new QFrame(m_box);
    m_top->setObjectName(QStringLiteral("top"));
    auto* topLayout = new QHBoxLayout(m_top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_titleButton = new CoIconButton(m_top);
    m_titleButton->setObjectName(QStringLiteral("title"));
    topLayout->addWidget(m_titleButton, 1);
    m_closeButton = new CoIconButton(QStringLiteral("titlebar_close"), m_top);
    m_closeButton->setObjectName(QStringLiteral("close"));
    topLayout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    connect(m_closeButton, &QAbstractButton::clicked, this, &EditorPanel::reject);
    boxLayout->addWidget(m_top, 0, Qt::AlignTop);

    m_content = new QFrame(m_box);
    m_content->setObjectName(QStringLiteral("content"));
    boxLayout->addWidget(m_content);
    auto* contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(7);
    m_leftLayout = new QVBoxLayout;
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(7);
    contentLayout->addLayout(m_leftLayout, 1);
    auto* rightLayout = new QVBoxLayout;
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(7);
    contentLayout->addLayout(rightLayout);

    m_controlFrame = new QFrame(m_content);
    m_controlLayout = new QVBoxLayout(m_controlFrame);
    m_controlLayout->setContentsMargins(0, 0, 0, 0);
    m_controlLayout->setSpacing(7);
    rightLayout->addWidget(m_controlFrame, 1);

    m_maskArea = new QFrame(m_content);
    m_maskLayout = new QVBoxLayout(m_maskArea);
    m_maskLayout->setContentsMargins(0, 0, 0, 0);
    m_maskLayout->setSpacing(0);
    m_maskLayout->setSizeConstraint(QLayout::SetMaximumSize);
    QPalette palette = m_maskArea->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    m_maskArea->setPalette(palette);
    m_maskArea->setAutoFillBackground(true);
    rightLayout->addWidget(m_maskArea);

    m_buttonFrame = new QFrame(m_content);
    m_buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
    m_buttonGrid = new QGridLayout(m_buttonFrame);
    m_buttonGrid->setContentsMargins(0, 0, 0, 0);
    m_buttonGrid->setSpacing(4);
    rightLayout->addWidget(m_buttonFrame);

    m_compareLabel = new QLabel(m_content);
    m_compareLabel->setStyleSheet(QStringLiteral(
        "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;"));
    m_compareLabel->hide();

    // In a Widget panel a layout stretches the box over the whole panel. A Float panel gets no
    // such layout, and layoutBox() places its box by hand.
    if (m_type == Widget) {
        m_top->hide();
        auto* fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->setSpacing(0);
        fill->addWidget(m_box);
    }

    // Made after the box, so it stacks above it when shown.
    m_waiting = new CoWaitingWidget(this);
    m_waiting->hide();
    connect(m_waiting, &CoWaitingWidget::visibilityChanged, this, &EditorPanel::onWaitingVisibilityChanged);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &EditorPanel::onShortcutActivated);

    m_processor = new FilterProcessor(this);
    connect(m_processor, &FilterProcessor::progressChanged, this, &EditorPanel::onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorPanel::onProcessFinished);
    // A subclass that forgets to end its request would otherwise keep a pending close waiting
    // for ever: once its result is in, a close under way ends the request itself.
    connect(
        m_processor, &FilterProcessor::processRequested, this,
        [this]() {
            // Counted inside the emit itself rather than through a queued event, so done() knows
            // of the run as soon as the signal has been sent.
            ++m_runsInFlight;
            m_requestSubmitted = true;
        },
        Qt::DirectConnection);
    // Connected after onProcessFinished(), and Qt calls slots in connection order, so the subclass
    // handles the result before the count drops. If it submits a second run there, the count goes
    // from 1 to 2 and back to 1, and the close keeps waiting. If it calls finishProcess() itself,
    // m_busy is already false and the panel is not closed twice.
    connect(m_processor, &FilterProcessor::processFinished, this, [this]() {
        m_runsInFlight = std::max(0, m_runsInFlight - 1);
        if (m_busy && m_closing && m_runsInFlight == 0)
            finishProcess();
    });
    // Has no parent, so the destructor deletes it by hand; the same goes for the mask worker.
    m_workers = new FilterWorkerSet;

    m_taskTimer = new QTimer(this);
    m_taskTimer->setSingleShot(true);
    m_taskTimer->setInterval(100);
    connect(m_taskTimer, &QTimer::timeout, this, &EditorPanel::onTaskTimerTimeout);

    m_maskWorker = new FilterMaskWorker;
    hide();
}

// The runs must be back before the workers they use are deleted. The processor is a child object,
// so it outlives this body and can still be drained here.
EditorPanel::~EditorPanel()
{
    registry().removeAll(this);
    drainRuns();
    delete m_workers;
    m_workers = nullptr;
    delete m_maskWorker;
    m_maskWorker = nullptr;
    m_maskSource = QImage();
    m_maskBitmap = QImage();
    m_resultProperty = ActionProperty();
    m_initialProperty = ActionProperty();
}

void EditorPanel::drainRuns()
{
    m_processor->cancelAndDrain(this, m_runsInFlight);
}

QList<EditorPanel*> EditorPanel::panels()
{
    return registry();
}

// Returns the first visible panel in order of creation, or null when none is showing.
EditorPanel* EditorPanel::visiblePanel()
{
    for (EditorPanel* panel : registry()) {
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

void EditorPanel::rejectVisiblePanels()
{
    // Rejecting may delete or add panels; work on a copy and check each is still alive.
    const QList<EditorPanel*> copy = registry();
    for (EditorPanel* panel : copy) {
        if (registry().contains(panel) && panel->isVisible())
            panel->reject();
    }
}

// With a host 800 wide and side margins of 10 and 20 the panel is 770 wide and starts at x = 10.
// Margins larger than the host give a size of 0, not a negative one.
void EditorPanel::placeOverHost()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    const int w = std::max(0, host->width() - m_margins.right() - m_margins.left());
    const int h = std::max(0, host->height() - m_margins.bottom() - m_margins.top());
    setGeometry(m_margins.left(), m_margins.top(), w, h);
}

void EditorPanel::setTitle(const QString& title)
{
    m_titleButton->setText(title);
}

// A deep copy, so later changes to the item's picture don't reach the caller. Without an image
// item the result is a null image.
QImage EditorPanel::currentImage() const
{
    return m_imageItem ? m_imageItem->image().copy() : QImage();
}

void EditorPanel::setContentMinimumWidth(int width)
{
    m_controlFrame->setMinimumWidth(width);
}

void EditorPanel::setContentFixedWidth(int width)
{
    m_controlFrame->setFixedWidth(width);
}

// The grid has two columns: row 0 takes an extra layout, row 1 compare and reset, row 2 cancel and
// apply. The icon name given here is also what swapApplyAndCancel() recognises a button by.
CoIconButton* EditorPanel::addButton(const QString& icon, const QString& text, bool applyColors, int row,
                                     int column, int columnSpan)
{
    auto* button = new CoIconButton(icon, m_buttonFrame);
    button->setText(text);
    if (applyColors)
        button->useApplyColorSet();
    else
        button->useBoxColorSet();
    m_buttonGrid->addWidget(button, row, column, 1, columnSpan);
    return button;
}

// A wide button spans both columns of row 1 and so takes the cell that addResetButton() uses.
CoIconButton* EditorPanel::addCompareButton(bool wide)
{
    m_compareButton = addButton(QStringLiteral("common_compare"), tr("compare"), false, 1, 0, wide ? 2 : 1);
    return m_compareButton;
}

CoIconButton* EditorPanel::addResetButton(const QString& text)
{
    m_resetButton = addButton(QStringLiteral("common_reset"), text.isEmpty() ? tr("reset") : text, false, 1, 1, 1);
    return m_resetButton;
}

CoIconButton* EditorPanel::addCancelButton()
{
    m_cancelButton = addButton(QStringLiteral("common_cancel"), tr("cancel"), false, 2, 0, 1);
    return m_cancelButton;
}

CoIconButton* EditorPanel::addApplyButton(const QString& text)
{
    m_applyButton = addButton(QStringLiteral("common_apply"), text.isEmpty() ? tr("apply") : text, true, 2, 1, 1);
    return m_applyButton;
}

void EditorPanel::addButtonLayout(QLayout* layout)
{
    if (layout)
        m_buttonGrid->addLayout(layout, 0, 0, 1, 2);
}

// Sizes and centres the box of a Float panel. For a panel of 1000 x 800 with a title bar 30 high,
// the subclass is offered at most 900 x 690 for its content; a box that then asks for 600 x 400 is
// placed at 200, 200.
void EditorPanel::layoutBox(const QSize& size)
{
    if (m_type == Widget)
        return;
    const QSize maximum(int(size.width() * 0.9),
                        int(std::max(0.0, size.height() * 0.9 - m_top->sizeHint().height())));
    // Must come before the size hints are read, since the subclass may resize its preview here.
    adjustContentSize(maximum);
    m_content->updateGeometry();
    m_content->adjustSize();
    const QSize hint = m_box->sizeHint();
    m_box->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(), hint.height());
}

// Moves apply to the left and cancel to the right, but only if both exist in the same row as
// addCancelButton() and addApplyButton() place them: cancel at (2, 0) and apply at (2, 1) become
// apply at (2, 0) and cancel at (2, 1). A subclass with another arrangement keeps it.
void EditorPanel::swapApplyAndCancel()
{
    int applyRow = -1, applyColumn = -1, cancelRow = -1, cancelColumn = -1;
    CoIconButton* apply = nullptr;
    CoIconButton* cancel = nullptr;
    for (int i = 0; i < m_buttonGrid->count(); ++i) {
        auto* button = qobject_cast<CoIconButton*>(m_buttonGrid->itemAt(i)->widget());
        if (!button)
            continue;
        int row, column, rowSpan, columnSpan;
        m_buttonGrid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (button->iconName() == QLatin1String("common_apply")) {
            apply = button;
            applyRow = row;
            applyColumn = column;
        } else if (button->iconName() == QLatin1String("common_cancel")) {
            cancel = button;
            cancelRow = row;
            cancelColumn = column;
        }
    }
    if (!apply || !cancel || applyRow != cancelRow || applyColumn != 1 || cancelColumn != 0)
        return;
    // Done after the loop, because removing an item shifts the indexes the loop walks over. The
    // buttons themselves live on; only their grid cells are given up.
    m_buttonGrid->removeWidget(apply);
    m_buttonGrid->removeWidget(cancel);
    m_buttonGrid->addWidget(apply, applyRow, 0, 1, 1);
    m_buttonGrid->addWidget(cancel, cancelRow, 1, 1, 1);
}

// Ignored while a close is pending, so a panel can't be reopened under a request that is still
// ending.
void EditorPanel::showPanel()
{
    if (m_closing || m_closeRequested)
        return;
    m_closing = false;
    m_closeRequested = false;
    m_accepted = false;
    preparePanel();
    if (!size().isEmpty())
        layoutBox(size());
    // The mark is kept as a dynamic property, so the buttons are rearranged on the first showing
    // only.
    if (!property("_buttonPositionAdjusted").toBool()) {
        setProperty("_buttonPositionAdjusted", true);
        swapApplyAndCancel();
    }
    // Keeps the keyboard with the panel: a focused button would take Space for itself, while the
    // panel's own keys need the focus to stay put.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (qobject_cast<CoIconButton*>(button) || qobject_cast<QCheckBox*>(button) ||
            qobject_cast<QRadioButton*>(button) || button->inherits("QPushButton"))
            button->setFocusPolicy(Qt::NoFocus);
    }
    // Has to be read before setFocus() below changes it. The guarded pointer turns null if that
    // widget is deleted while the panel is open.
    m_savedFocus = window() ? window()->focusWidget() : nullptr;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void EditorPanel::hidePanel()
{
    reject();
}

void EditorPanel::accept()
{
    done(true);
}

void EditorPanel::reject()
{
    done(false);
}

// Closes in one of three ways. If the waiting display is up, m_closeRequested is set and the close
// completes when the display goes. If a request is running, m_closing is set and finishProcess()
// completes it. Otherwise the panel closes right here. Further calls are ignored while a close is
// pending, so the first answer stands.
void EditorPanel::done(bool accepted)
{
    if (m_closing || m_closeRequested)
        return;
    m_accepted = accepted;
    if (m_waiting->isWaiting()) {
        m_closeRequested = true;
        return;
    }
    m_taskTimer->stop();
    // A request that submitted no run is still waited for, since process() may be doing its work
    // without the processor.
    if (m_busy && m_requestSubmitted && m_runsInFlight == 0) {
        // Every run of the request has reported and nothing else will end it.
        m_busy = false;
    }
    if (m_busy) {
        m_waiting->showWaiting(false, 500);
        m_closing = true;
        return;
    }
    completeClose();
}

// The flags are cleared first, so that showPanel() works again from panelFinished() or a receiver
// of finished(). The signal goes out last, when the panel is hidden and the focus is back where it
// was.
void EditorPanel::completeClose()
{
    m_taskTimer->stop();
    m_closing = false;
    m_closeRequested = false;
    if (m_maskControl)
        m_maskControl->deactivate();
    panelFinished(m_accepted);
    hide();
    if (m_savedFocus)
        m_savedFocus->setFocus(Qt::OtherFocusReason);
    m_savedFocus = nullptr;
    emit finished(m_accepted);
}

// Each call restarts the timer, so a burst of changes gives one run: calls at 0, 40 and 80 ms lead
// to a single process() at about 180 ms.
void EditorPanel::scheduleProcess()
{
    if (m_closing || m_closeRequested)
        return;
    m_taskTimer->start();
}

void EditorPanel::onTaskTimerTimeout()
{
    if (!m_busy) {
        // Both flags are set before process(), which may submit runs, or even call
        // finishProcess(), before it returns.
        m_busy = true;
        m_requestSubmitted = false;
        process();
    } else if (!m_closing && !m_closeRequested) {
        // A request is still running, so look again after another interval; the latest settings
        // are then processed once it has ended.
        m_taskTimer->start();
    }
}

// Has to be called at the end of each request. Until then m_busy stays set and the timer keeps
// re-arming itself without calling process() again.
void EditorPanel::finishProcess()
{
    m_busy = false;
    if (m_closing) {
        // If hiding the display reports visibilityChanged(false), onWaitingVisibilityChanged()
        // does not act on it: that slot closes for m_closeRequested, and done() sets just one of
        // the two flags. So completeClose() runs once.
        m_waiting->hideWaiting();
        completeClose();
    }
}

void EditorPanel::showWaiting(bool useProgress)
{
    m_waiting->showWaiting(useProgress, 500);
}

void EditorPanel::hideWaiting()
{
    m_waiting->hideWaiting();
}

void EditorPanel::setWaitingProgress(int progress)
{
    m_waiting->setProgress(progress);
}

void EditorPanel::onProgressChanged(int progress)
{
    setWaitingProgress(progress);
}

void EditorPanel::onWaitingVisibilityChanged(bool visible)
{
    if (!visible && m_closeRequested)
        completeClose();
}

// The widget must lie inside the content frame, because mapTo() needs an ancestor. The label is
// centred along its top edge: over a widget 300 wide at x = 10, a label 60 wide goes to x = 130.
void EditorPanel::showCompareLabel(QWidget* widget)
{
    if (!widget)
        return;
    m_compareLabel->setText(tr("before"));
    m_compareLabel->adjustSize();
    const QPoint p = widget->mapTo(m_content, QPoint(0, 0));
    m_compareLabel->move(p.x() + (widget->width() - m_compareLabel->width()) / 2, p.y() + 1);
    m_compareLabel->show();
    m_compareLabel->raise();
}

void EditorPanel::hideCompareLabel()
{
    m_compareLabel->hide();
}

// Stores the result and, when a mask is showing, adds its map under "_mask". The map is read
// before finishEditing() is called on the item.
void EditorPanel::setActionProperty(const ActionProperty& property)
{
    m_resultProperty = property;
    if (m_maskItem && m_maskItem->isVisible()) {
        m_resultProperty[QStringLiteral("_mask")] = m_maskItem->maskMap();
        m_maskItem->addToHistory();
        m_maskItem->finishEditing();
    }
}

bool EditorPanel::historyFlag() const
{
    return m_area && m_area->historyManager()->keepRedoHistory();
}

// Bit 1 of flags starts the control in brush mode and lets setMaskBitmap() through; bit 2 hides
// the enable buttons once a source image is set; 3 does both. The mask item is made once and kept,
// while the control frame is removed on disabling and made anew on the next enabling.
void EditorPanel::setMaskEnabled(bool enabled, GraphicsView* view, int flags)
{
    if (!view)
        return;
    if (enabled) {
        m_maskFlags = flags;
        if (!m_maskItem) {
            m_maskItem = new EditorMaskItem(view);
            if (view->scene())
                view->scene()->addItem(m_maskItem);
            // Stays hidden until a mask is in use, because setActionProperty() takes a visible
            // item as the sign that there is a mask to store.
            m_maskItem->hide();
            if (!m_maskRect.isEmpty())
                m_maskItem->setRect(m_maskRect);
        }
        if (!m_maskControl) {
            m_maskControl = new EditorMaskControlFrame(m_maskItem, m_maskArea);
            // The control frame is the context object, so these connections end with it; a frame
            // made later for the same item does not double them. While a request is running the
            // mask item may not touch the waiting display, which a pending close could be using.
            connect(m_maskItem, &EditorMaskItem::showWaitingRequested, m_maskControl, [this] {
                if (!m_busy)
                    showWaiting(false);
            });
            connect(m_maskItem, &EditorMaskItem::hideWaitingRequested, m_maskControl, [this] {
                if (!m_busy)
                    hideWaiting();
            });
            m_maskControl->setStartInBrushMode(flags & 1);
            m_maskLayout->addWidget(m_maskControl);
        }
        m_maskControl->show();
    } else if (m_maskControl) {
        m_maskControl->deleteLater();
        // deleteLater() leaves the frame alive until the event loop runs, so the pointer is
        // cleared by hand to keep other methods from using it meanwhile.
        m_maskControl = nullptr;
    }
}

// Does nothing unless setMaskEnabled() has made the control. If the initial property carries a
// "_mask" map, the control is activated with true and the earlier mask is loaded; otherwise it
// starts without one. The bitmap of the previous picture is dropped.
void EditorPanel::setMaskSourceImage(const QImage& image)
{
    if (!m_maskControl)
        return;
    QVariantMap map;
    if (!m_initialProperty.parameters().isEmpty())
        map = m_initialProperty.value(QStringLiteral("_mask")).toMap();
    if (!map.isEmpty()) {
        m_maskControl->activate(image.size(), true);
        if (m_maskItem)
            m_maskItem->loadMaskMap(map);
    } else {
        m_maskControl->activate(image.size(), false);
    }
    m_maskSource = image;
    m_maskBitmap = QImage();
    m_maskControl->setSourceImage(image);
    m_maskControl->setMaskBitmap(m_maskBitmap);
    if (m_maskFlags & 2)
        m_maskControl->hideEnableButtons();
}

void EditorPanel::setMaskBitmap(const QImage& image)
{
    if (m_maskControl && (m_maskFlags & 1))
        m_maskControl->setMaskBitmap(image);
}

void EditorPanel::setMaskRect(const QRectF& rect)
{
    // Kept for an item made later: panels may place their picture before masking is enabled.
    m_maskRect = rect;
    if (m_maskItem)
        m_maskItem->setRect(rect);
}

void EditorPanel::onShortcutActivated()
{
    auto* shortcut = qobject_cast<QShortcut*>(sender());
    if (!shortcut || shortcut->key() != QKeySequence(Qt::Key_Escape))
        return;
    // An open popup, such as a combo box list, takes the first Escape; the panel closes on the
    // next one.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    else
        reject();
}

bool EditorPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press outside the box cancels the panel. It counts as handled, so it does not travel
        // on to the host below.
        if (!m_box->geometry().contains(mouse->pos())) {
            reject();
            return true;
        }
        break;
    }
    case QEvent::Resize:
        layoutBox(static_cast<QResizeEvent*>(event)->size());
        break;
    case QEvent::Show:
        emit visibilityChanged(true);
        break;
    case QEvent::Hide:
        emit visibilityChanged(false);
        break;
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt sends this event ahead of shortcut handling, so accepting it keeps a shortcut on
        // Return or Enter from firing in place of apply. A disabled apply button ignores the
        // click.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_applyButton) {
            event->accept();
            m_applyButton->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::event(event);
}

bool EditorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeOverHost();
    return QFrame::eventFilter(watched, event);
}

// The panel owns both helpers. The compare button must have been added before, as the first helper
// is built around it; the second gets no widget here, so the caller has to add its view.
void EditorPanel::makeCompareHelpers(CompareButtonHelper*& buttonHelper, CompareButtonHelper*& viewHelper)
{
    buttonHelper = new CompareButtonHelper(compareButton());
    buttonHelper->setParent(this);
    buttonHelper->addWidget(this);
    viewHelper = new CompareButtonHelper(nullptr);
    viewHelper->setParent(this);
    viewHelper->setTouchHoldEnabled(false);
}

void EditorPanel::showCompared(bool held, GraphicsView* view, GraphicsImageItem* item, const QImage& source,
                               const QImage& result)
{
    item->setImage(held ? source : result);
    view->setCursor(held ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    if (held)
        showCompareLabel(view);
    else
        hideCompareLabel();
}

// Only the width follows the photo; the height is all that is available. With 1000 x 700 available
// and a side column of 300, a photo of 2000 x 3000 scales to 466 x 700, and the view becomes 466 x
// 700. A landscape photo of 3000 x 2000 gives a view of 700 x 700. The width does not go below
// 100.
void EditorPanel::sizeViewBeside(GraphicsView* view, const QImage& source, const QSize& available, int sideWidth)
{
    const int previewWidth = std::max(100, available.width() - sideWidth);
    QSize scaled = source.isNull() ? currentImage().size() : source.size();
    if (!scaled.isEmpty())
        scaled = scaled.scaled(QSize(previewWidth, std::max(1, available.height())), Qt::KeepAspectRatio);
    view->setFixedSize(std::max(100, scaled.width()), std::max(1, available.height()));
}

void EditorPanel::releasePreview(GraphicsImageItem* item, QImage* source, QImage* result)
{
    *source = QImage();
    *result = QImage();
    // The item holds a picture of its own, so it has to be emptied as well before the memory can
    // be given back.
    item->setImage(QImage());
    update();
}

// Setting both ends of the zoom range to the fitting value pins the preview to it. The mask
// rectangle follows the item's bounds, so the mask stays aligned with the picture.
void EditorPanel::fitPreview(GraphicsView* view, QGraphicsItem* item)
{
    const QRectF bounds = item->boundingRect();
    view->setSceneRectWithMargin(bounds);
    const double zoom = view->fitZoom(bounds.size(), false);
    // An empty preview has no fitting zoom; the view keeps the one it has.
    if (zoom > 0) {
        view->setZoomRange(zoom, zoom);
        view->setZoom(zoom);
    }
    view->centerOn(item);
    setMaskRect(bounds);
}

// Needs to be fed from an event filter on both the view and its viewport. A resize returns false
// so that the view still handles it itself.
bool EditorPanel::keepPreviewFitted(QObject* watched, QEvent* event, GraphicsView* view, QGraphicsItem* item)
{
    if (watched == view && event->type() == QEvent::Resize) {
        fitPreview(view, item);
    } else if (watched == view->viewport() && event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    return false;
}

EditorMaskControlFrame* EditorPanel::maskControl() const
{
    return m_maskControl;
}

bool EditorPanel::keyPressed(const QKeySequence& sequence)
{
    return m_maskControl && m_maskControl->isVisible() && m_maskControl->keyPressed(sequence);
}

// Room is counted in device pixels: a 1920 x 1080 screen at ratio 2 with a side column of 300
// leaves 3240 x 2160, so a photo of 6000 x 4000 is scaled to 3240 x 2160.
void EditorPanel::startScaledPreview(int sideWidth)
{
    QWidget* parent = parentWidget() ? parentWidget() : this;
    QScreen* screen = parent->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    const double dpr = std::max(1.0, parent->devicePixelRatioF());
    const QSize room(int((screenSize.width() - sideWidth) * dpr), int(screenSize.height() * dpr));
    const QImage image = currentImage();
    if (image.width() <= room.width() && image.height() <= room.height()) {
        // Called directly, so the result arrives before this method returns; the subclass must be
        // ready for it by then. A larger photo is reported later through the processor.
        onProcessFinished(image, ActionProperty(QStringLiteral("Scale"), QVariantMap()), 0);
        return;
    }
    const QSize size = image.size().scaled(room, Qt::KeepAspectRatio);
    processor()->process(workerSet()->worker(QStringLiteral("Scale")), image,
                         ActionProperty(QStringLiteral("Scale"), {{QStringLiteral("size"), size}}), 0, 0, 100);
}
