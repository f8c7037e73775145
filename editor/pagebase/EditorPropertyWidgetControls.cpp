// The controls of the filter page base: bottom-row buttons, "more" toggles, title bar, compare,
// keys, scroll fitting and the view operations pages call.
#include "editor/pagebase/EditorPropertyWidget.h"

#include "editor/area/EditorArea.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoScrollbarStyleListener.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/core/HistoryManager.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/pagebase/HistogramFrame.h"
#include "editor/filter/TensorInterpreter.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {
// Looks a key up under the class's own translation context from a free function. Without a
// translation, Qt returns the key itself, so "apply" or "reset" would show as it stands.
QString pageText(const char* key)
{
    return QCoreApplication::translate("EditorPropertyWidget", key);
}
} // namespace

// An empty icon name selects the constructor without an icon. The bottom frame is the parent and
// so owns the button; placing it in a layout is left to the caller.
CoIconButton* EditorPropertyWidget::makeButton(const QString& icon, const QString& text)
{
    auto* button = icon.isEmpty() ? new CoIconButton(m_bottomFrame) : new CoIconButton(icon, m_bottomFrame);
    button->setText(text);
    return button;
}

void EditorPropertyWidget::addApplyButton(const QString& text)
{
    // A page without an area gets no button, so the member keeps its null value and code using it
    // has to test for that. The other bottom-row add methods begin with the same test.
    if (!m_area)
        return;
    m_applyButton = makeButton(QStringLiteral("common_apply"), text.isEmpty() ? pageText("apply") : text);
    m_applyButton->useApplyColorSet();
    // The bottom grid has three rows: row 0 holds the layout given to addBottomLayout, row 1
    // compare, presets and reset, row 2 cancel on the left and apply on the right.
    m_bottomGrid->addWidget(m_applyButton, 2, 1);
}

void EditorPropertyWidget::addCancelButton()
{
    if (!m_area)
        return;
    m_cancelButton = makeButton(QStringLiteral("common_cancel"), pageText("cancel"));
    m_cancelButton->useBoxColorSet();
    m_bottomGrid->addWidget(m_cancelButton, 2, 0);
}

void EditorPropertyWidget::addResetButton()
{
    if (!m_area)
        return;
    m_resetButton = makeButton(QStringLiteral("common_reset"), pageText("reset"));
    m_resetButton->useBoxColorSet();
    m_bottomGrid->addWidget(m_resetButton, 1, 1);
}

void EditorPropertyWidget::addPresetsButton()
{
    if (!m_area)
        return;
    const QString text = pageText("presets") + QStringLiteral("...");
    m_presetsButton = makeButton(QString(), text);
    // The order of calls matters: with a compare button already present, presets takes the right
    // column of row 1, otherwise it spans both columns. A page that wants both side by side has to
    // add compare first.
    if (m_compareButton) {
        // The length includes the three dots, so a translated word of 13 characters or more gets
        // the small font in the half-width cell.
        if (text.size() >= 16)
            m_presetsButton->setProperty("_fontSize", QStringLiteral("small"));
        m_bottomGrid->addWidget(m_presetsButton, 1, 1);
    } else {
        m_bottomGrid->addWidget(m_presetsButton, 1, 0, 1, 2);
    }
}

// Mode 0 gives a compare button in one column, 1 adds the split toggle, 2 spans both columns, and
// 3 does both. Any other value behaves like 0. The method can be called again to replace the
// compare button.
void EditorPropertyWidget::addCompareButton(int mode, QWidget* extra)
{
    if (!m_area)
        return;
    if (!m_compareLayout) {
        m_compareLayout = new QHBoxLayout;
        m_compareLayout->setContentsMargins(0, 0, 0, 0);
        m_compareLayout->setSpacing(4);
    } else {
        // On a repeated call the row is detached from the grid but not deleted. The column span
        // may differ this time, and addLayout below would refuse a layout that still has a parent.
        m_bottomGrid->removeItem(m_compareLayout);
    }
    const bool split = mode == 1 || mode == 3;
    if (split) {
        // The old toggle lives on until control returns to the event loop, while the member is
        // pointed at its replacement right away.
        if (m_splitToggle)
            m_splitToggle->deleteLater();
        m_splitToggle = makeButton(QStringLiteral("common_compare_split"), QString());
        m_splitToggle->useBoxColorSet();
        m_splitToggle->setCheckable(true);
        // Limiting the width to the hint's height keeps this text-free toggle no wider than a
        // square, leaving the rest of the row to the compare button.
        m_splitToggle->setMaximumWidth(m_splitToggle->sizeHint().height());
        connect(m_splitToggle, &QAbstractButton::toggled, this, &EditorPropertyWidget::onCompareSplitButtonToggled);
        m_compareLayout->addWidget(m_splitToggle);
    }
    if (m_compareButton)
        m_compareButton->deleteLater();
    m_compareButton = split ? makeButton(QString(), pageText("compare"))
                            : makeButton(QStringLiteral("common_compare"), pageText("compare"));
    if (!split)
        m_compareButton->useBoxColorSet();
    auto* helper = new CompareButtonHelper(m_compareButton);
    connect(helper, &CompareButtonHelper::pressed, this, &EditorPropertyWidget::onCompareButtonPressed);
    connect(helper, &CompareButtonHelper::released, this, &EditorPropertyWidget::onCompareButtonReleased);
    m_compareLayout->addWidget(m_compareButton);
    if (extra)
        m_compareLayout->addWidget(extra);
    // Modes 2 and 3 take both columns; the others leave cell (1, 1) free for a presets or reset
    // button.
    m_bottomGrid->addLayout(m_compareLayout, 1, 0, 1, (mode == 2 || mode == 3) ? 2 : 1);
}

// Builds a row with an expand toggle and a text label. The returned index is what
// moreButtonToggled later receives and what setToggleButtonsChecked accepts.
int EditorPropertyWidget::addMoreButton(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (layout)
        layout->addLayout(row);
    auto* toggle = new CoIconButton(QStringLiteral("common_expand"), this);
    toggle->setCheckable(true);
    toggle->setProperty("_style", QStringLiteral("minIcon"));
    auto* label = new CoIconButton(this);
    label->setProperty("_fontSize", QStringLiteral("small"));
    label->setProperty("_style", QStringLiteral("minIcon"));
    label->setText(pageText("more"));
    row->addWidget(toggle);
    row->addWidget(label);
    row->addStretch(1);
    // A click on the label is passed to the toggle, so both buttons go through the same toggled
    // signal and the state is kept in one place.
    connect(label, &QAbstractButton::clicked, toggle, &QAbstractButton::toggle);
    connect(toggle, &QAbstractButton::toggled, this, &EditorPropertyWidget::_onMoreButtonToggled);
    // Both lists grow together, so one index finds a toggle and its label. Adding to one without
    // the other would change the wrong label's text.
    m_moreToggles.append(toggle);
    m_moreLabels.append(label);
    return m_moreToggles.size() - 1;
}

void EditorPropertyWidget::addBottomLayout(QLayout* layout)
{
    if (layout)
        m_bottomGrid->addLayout(layout, 0, 0, 1, 2);
}

void EditorPropertyWidget::_onMoreButtonToggled(bool checked)
{
    // The toggle is identified by sender(), so this must run as a slot of a toggle. Called
    // directly, the cast gives null, the search gives -1 and nothing happens.
    const int index = m_moreToggles.indexOf(qobject_cast<CoIconButton*>(sender()));
    if (index < 0)
        return;
    // The label names what the next click does: an expanded section offers "less", a collapsed one
    // "more".
    m_moreLabels[index]->setText(pageText(checked ? "less" : "more"));
    moreButtonToggled(index, checked);
}

// An index of -1, or any negative value, addresses every toggle; otherwise just the one with that
// index changes.
void EditorPropertyWidget::setToggleButtonsChecked(bool checked, int index)
{
    for (int i = 0; i < m_moreToggles.size(); ++i) {
        if (index >= 0 && i != index)
            continue;
        CoIconButton* toggle = m_moreToggles[i];
        // Qt emits no toggled signal when the state stays the same, so the page's hook is called
        // directly here. For example, passing false for a toggle that is already unchecked still
        // runs moreButtonToggled(i, false), which lets a page bring its sections into line with
        // the initial state.
        if (toggle->isChecked() == checked)
            moreButtonToggled(i, checked);
        else
            toggle->setChecked(checked);
    }
}

void EditorPropertyWidget::setTitle(const QString& title, const QString& helpId)
{
    m_titleButton->setText(title);
    // The title bar is hidden just when the page has neither an area nor a title.
    m_titleBar->setVisible(m_area || !title.isEmpty());
    m_helpId = helpId;
    m_helpButton->setVisible(!helpId.isEmpty());
}

void EditorPropertyWidget::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_helpButton) {
        clearHoverState(m_helpButton);
        openHelpPage(m_helpId);
    } else if (button == m_closeButton) {
        closePage();
    }
}

// ---- compare ----

void EditorPropertyWidget::onCompareButtonPressed()
{
    compareImage(true);
}

void EditorPropertyWidget::onCompareButtonReleased()
{
    compareImage(false);
}

void EditorPropertyWidget::onCompareSplitButtonToggled(bool checked)
{
    if (m_area)
        m_area->compareItem()->setMode(checked ? GraphicsImageCompareItem::SplitMode
                                               : GraphicsImageCompareItem::ResultMode);
}

// Shows the source while on is true. Switching off returns to the split view if its toggle is
// still checked, otherwise to the result, so holding compare does not lose the chosen split mode.
void EditorPropertyWidget::compareImage(bool on)
{
    if (m_area) {
        if (on) {
            m_area->showCompareLabel(false);
            m_area->compareItem()->setMode(GraphicsImageCompareItem::SourceMode);
        } else {
            m_area->hideCompareLabel();
            const bool split = m_splitToggle && m_splitToggle->isChecked();
            m_area->compareItem()->setMode(split ? GraphicsImageCompareItem::SplitMode
                                                 : GraphicsImageCompareItem::ResultMode);
        }
    }
    // The mask frame and the histogram follow the comparison too, and neither step depends on the
    // area test above.
    if (m_maskFrame)
        m_maskFrame->compareImage(on);
    if (m_histogramEnabled) {
        if (HistogramFrame* frame = histogramFrame())
            frame->setShowOriginal(on);
    }
}

// Drives the comparison from outside the button, for instance by a key. Returns false when there
// is no enabled compare button, so the caller can tell that nothing was done.
bool EditorPropertyWidget::compareButtonPressed(bool down)
{
    if (!m_compareButton || !m_compareButton->isEnabled())
        return false;
    // setDown changes the button's look without emitting pressed or released, so the comparison
    // has to be switched by the explicit call that follows.
    m_compareButton->setDown(down);
    compareImage(down);
    return true;
}

bool EditorPropertyWidget::keyPressed(const QKeySequence& sequence)
{
    // A visible mask frame gets the key first; the page sees what the frame does not take.
    if (m_maskFrame && m_maskFrame->isVisible() && m_maskFrame->keyPressed(sequence))
        return true;
    if (sequence != QKeySequence(Qt::Key_Return) && sequence != QKeySequence(Qt::Key_Enter))
        return false;
    // During a wait or a running task the key is reported as not handled, so Return cannot apply
    // while a result is still being computed.
    if ((m_area && m_area->isWaiting()) || m_busy)
        return false;
    // The button is found by its icon name rather than through m_applyButton, so one that a page
    // placed in the grid itself works as well. Nested layouts have no widget and are skipped, so
    // their buttons are not searched. The first match decides.
    for (int i = 0; i < m_bottomGrid->count(); ++i) {
        auto* button = qobject_cast<CoIconButton*>(m_bottomGrid->itemAt(i)->widget());
        if (!button || button->iconName() != QLatin1String("common_apply"))
            continue;
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
    return false;
}

void EditorPropertyWidget::onViewMouseEvent(QMouseEvent* event, bool)
{
    if (!(m_viewOptions & ViewPressCompare))
        return;
    // With the split view on, source and result are already side by side, so a press on the view
    // does not start a comparison.
    if (m_splitToggle && m_splitToggle->isChecked())
        return;
    m_viewCompareHandler->handleMouseEvent(event);
}

// Reports the pointer's place on the image through infoUpdated and leaves the event's accepted
// state alone, which pickSourceColor relies on.
void EditorPropertyWidget::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_area || event->type() != QEvent::GraphicsSceneMouseMove)
        return;
    EditorImageItem* item = m_area->imageItem();
    // The scene position is rounded to whole units before mapping, so 10.6 is treated as 11.
    const QPointF pos = item->mapFromScene(QPointF(event->scenePos().toPoint()));
    if (item->boundingRect().contains(pos)) {
        // The hit test uses the bounding rectangle, but the offset counts from the image
        // rectangle's corner: an item position of (15, 20) with a corner at (5, 5) is reported as
        // (10, 15).
        const QPointF offset = pos - item->imageRect().topLeft();
        emit infoUpdated(QStringLiteral("pos"), QPoint(int(offset.x()), int(offset.y())));
    } else {
        // An invalid value tells listeners that the pointer is off the image.
        emit infoUpdated(QStringLiteral("pos"), QVariant());
    }
}

// ---- fitting ----

void EditorPropertyWidget::setPageHeight(int height)
{
    if (height == m_pageHeight)
        return;
    m_pageHeight = height;
    refitScrollArea();
}

void EditorPropertyWidget::setFixedHeightMode(bool on)
{
    m_fixedHeight = on;
    // Fixed-height pages grow their content to the granted height, so the content's own
    // minimum must not be overridden by its layout.
    m_scrollLayout->setSizeConstraint(on ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
    // Drops the minimum that refitScrollArea set in fixed-height mode; otherwise the content would
    // keep that height after the mode is off.
    if (!on)
        m_scrollContent->setMinimumHeight(0);
    refitScrollArea();
}

// Shares out the page height: what the title bar, bottom row and margins leave goes to the scroll
// area. With a height of 500, bars of 30 and 80 and margins of 10, 380 remain. Content of 300 gets
// an area of 300; content of 400 gets 380 and scrolls.
void EditorPropertyWidget::refitScrollArea()
{
    int available = m_pageHeight;
    // isVisibleTo asks whether the bar would show if the page were shown, so the sum is also right
    // before the page is on screen.
    if (m_titleBar->isVisibleTo(this))
        available -= m_titleBar->height();
    if (m_bottomFrame->isVisibleTo(this))
        available -= m_bottomFrame->height();
    const QMargins page = contentsMargins();
    const QMargins frame = m_propertyLayout->contentsMargins();
    available -= page.top() + page.bottom() + frame.top() + frame.bottom();
    if (m_fixedHeight) {
        m_scrollContent->setMinimumHeight(qMax(0, available));
        m_scrollArea->setFixedHeight(qMax(1, available));
        fitScrollAreaWidth(false);
        return;
    }
    const int content = m_scrollContent->sizeHint().height();
    if (content < available)
        m_scrollArea->setFixedHeight(qMax(1, content));
    else
        m_scrollArea->setFixedHeight(qMax(1, available));
    // Content exactly as tall as the space fits without scrolling, so no room is kept for a bar in
    // that case.
    fitScrollAreaWidth(content > available);
}

void EditorPropertyWidget::fitScrollAreaWidth(bool scrolls)
{
    // A scroll area's hint does not follow its content's width, and the page box makes the page
    // as wide as its hint: the content's width is the area's least width, with room for the
    // bar when the content scrolls.
    const int bar = scrolls && !CoScrollbarStyleListener::instance()->isOverlayStyle()
                        ? m_scrollArea->verticalScrollBar()->sizeHint().width()
                        : 0;
    // The page is at least as wide as the side menu it covers and as its bottom row: the
    // controls take that width rather than leave it empty at their right.
    const QMargins page = contentsMargins();
    const QMargins frame = m_propertyLayout->contentsMargins();
    const QMargins scroll = m_scrollLayout->contentsMargins();
    const int pageWidth =
        std::max(minimumWidth(), m_bottomFrame->isVisibleTo(this) ? m_bottomFrame->sizeHint().width() : 0);
    // Works back from the page width to the content's share: a width of 300, margins of 20 in all,
    // a frame width of 1 on both sides and a bar of 12 leave 266. A negative result is raised to 0
    // below.
    const int fill = pageWidth - page.left() - page.right() - frame.left() - frame.right()
                     - 2 * m_scrollArea->frameWidth() - bar - scroll.left() - scroll.right();
    if (std::max(0, fill) != m_contentFrame->minimumWidth())
        m_contentFrame->setMinimumWidth(std::max(0, fill));
    // The hint is read after the content's minimum width was set, since that minimum can widen it.
    int width = m_scrollContent->sizeHint().width() + 2 * m_scrollArea->frameWidth() + bar;
    width = qMax(1, width);
    // Setting just a changed width matters because a resize of the content leads back here through
    // eventFilter; once the numbers are steady, the round ends.
    if (width != m_scrollArea->minimumWidth())
        m_scrollArea->setMinimumWidth(width);
}

bool EditorPropertyWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A change in size of any of these three parts alters the height left for scrolling. The event
    // is still passed on to the base class.
    if (event->type() == QEvent::Resize &&
        (watched == m_titleBar || watched == m_scrollContent || watched == m_bottomFrame))
        refitScrollArea();
    return QFrame::eventFilter(watched, event);
}

void EditorPropertyWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    refitScrollArea();
}

void EditorPropertyWidget::setViewOption(int bits, bool on)
{
    if (on)
        m_viewOptions |= bits;
    else
        m_viewOptions &= ~bits;
}

// ---- view operations ----

GraphicsView* EditorPropertyWidget::graphicsView() const
{
    return m_area ? m_area->view() : nullptr;
}

GraphicsScene* EditorPropertyWidget::graphicsScene() const
{
    GraphicsView* view = graphicsView();
    return view ? qobject_cast<GraphicsScene*>(view->scene()) : nullptr;
}

void EditorPropertyWidget::setViewCursor(const QCursor& cursor)
{
    // The cursor is set on the viewport, the child widget of the view that lies under the mouse.
    if (GraphicsView* view = graphicsView())
        view->viewport()->setCursor(cursor);
}

QCursor EditorPropertyWidget::viewCursor() const
{
    GraphicsView* view = graphicsView();
    return view ? view->viewport()->cursor() : QCursor();
}

void EditorPropertyWidget::setViewPanEnabled(bool on)
{
    if (GraphicsView* view = graphicsView())
        view->setPanMode(on);
}

CoColorMagnifier* EditorPropertyWidget::colorMagnifier() const
{
    return m_area ? m_area->colorMagnifier() : nullptr;
}

void EditorPropertyWidget::magnifySourceAt(const QPointF& scenePos)
{
    CoColorMagnifier* magnifier = colorMagnifier();
    GraphicsView* view = graphicsView();
    // The magnifier needs the same point in two systems: image pixels to pick what it shows, and
    // view coordinates for its place on screen.
    if (magnifier && view)
        magnifier->magnify(sourceImage(), mapSceneToImage(scenePos), view->zoom(), view->mapFromScene(scenePos));
}

bool EditorPropertyWidget::pickSourceColor(QGraphicsSceneMouseEvent* event, quint32* color)
{
    // The qualified call runs the base version even if a page overrides onSceneMouseEvent. An
    // override that calls pickSourceColor would otherwise call itself without end.
    EditorPropertyWidget::onSceneMouseEvent(event);
    // An event that is already accepted belongs to someone else and is neither magnified nor
    // picked from.
    if (event->isAccepted())
        return false;
    if (event->type() == QEvent::GraphicsSceneMouseMove) {
        magnifySourceAt(event->scenePos());
    } else if (event->type() == QEvent::GraphicsSceneMousePress) {
        const QPoint p = mapSceneToImage(event->scenePos());
        const QImage source = sourceImage();
        // A press beside the photo, or with an empty source, leaves the event unaccepted and
        // *color unchanged.
        if (!source.rect().contains(p))
            return false;
        event->accept();
        *color = source.pixel(p);
        return true;
    }
    // Moves return false even when the magnifier was updated; true is kept for a picked colour.
    return false;
}

void EditorPropertyWidget::hideColorMagnifier()
{
    if (CoColorMagnifier* magnifier = colorMagnifier())
        magnifier->hide();
}

void EditorPropertyWidget::addOverlayItem(QGraphicsItem* item)
{
    if (m_area)
        m_area->addOverlayItem(item);
}

void EditorPropertyWidget::removeOverlayItem(QGraphicsItem* item)
{
    if (m_area)
        m_area->removeOverlayItem(item);
}

QPoint EditorPropertyWidget::mapSceneToImage(const QPointF& scenePos) const
{
    // Without an area the result is (0, 0), which is also the top-left pixel, so the value alone
    // does not tell the two cases apart.
    return m_area ? m_area->compareItem()->mapToImage(scenePos) : QPoint();
}

bool EditorPropertyWidget::setObjectLayerVisible(bool visible)
{
    return m_area && m_area->setObjectLayerVisible(visible);
}

void EditorPropertyWidget::restoreObjectState()
{
    if (!m_area)
        return;
    // The entry after the current one holds the objects as they were before this page moved them.
    const int index = m_area->historyManager()->objectStateIndex(m_area->historyManager()->currentIndex() + 1);
    // With the current entry at 4, the state is looked up for entry 5. A negative index means
    // there is no state to restore, and the objects stay as they are.
    if (index >= 0 && m_area->objectItem())
        m_area->objectItem()->restoreState(index);
}

void EditorPropertyWidget::refreshImageItem()
{
    if (m_area)
        m_area->imageItem()->update();
}

QString EditorPropertyWidget::imageName() const
{
    return m_area ? m_area->fileName() : QString();
}

QString EditorPropertyWidget::imageFolder() const
{
    return m_area ? m_area->folder() : QString();
}

QSize EditorPropertyWidget::editorImageSize() const
{
    return m_area ? m_area->imageSize() : QSize();
}

void EditorPropertyWidget::postMessage(const QString& text)
{
    if (m_area)
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_area), text, true, 0);
}

bool EditorPropertyWidget::noteMissingModel(const QString& resource)
{
    // An empty text means the model is there; the label, the Apply button and the return value all
    // follow from this one string.
    const QString text = TensorInterpreter::missingModelText(resource);
    // The label is created the first time a model is missing, placed above the page's other
    // content, and reused by later calls.
    if (!text.isEmpty() && !m_modelNote) {
        m_modelNote = new QLabel(m_contentFrame);
        m_modelNote->setObjectName(QStringLiteral("modelNote"));
        m_modelNote->setWordWrap(true);
        // Plain text keeps characters in the message, such as those of a file path, from being
        // read as markup.
        m_modelNote->setTextFormat(Qt::PlainText);
        m_contentLayout->insertWidget(0, m_modelNote);
    }
    if (m_modelNote) {
        m_modelNote->setText(text);
        m_modelNote->setVisible(!text.isEmpty());
    }
    // Apply is hidden rather than disabled. The call has to come after addApplyButton, because a
    // button added later is not affected by it.
    if (m_applyButton)
        m_applyButton->setVisible(text.isEmpty());
    return !text.isEmpty();
}

void EditorPropertyWidget::selectMenu(const QString& id, const ActionProperty& property)
{
    // The page's history flag goes along as the signal's keepRedoHistory argument.
    emit menuSelected(id, property, historyFlag());
}

void EditorPropertyWidget::setTaskIndicatorEnabled(bool on)
{
    if (m_area)
        m_area->setTaskIndicatorEnabled(on);
}
