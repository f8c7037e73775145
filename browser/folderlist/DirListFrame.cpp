/*
 * Lays out a model's folders as a row of text buttons, plus a "more" button when they do not all
 * fit. updateRectInfo() does the layout and stores it in m_buttons and m_moreRect; painting and
 * mouse handling just read these, so they must be rebuilt whenever the model or the width changes.
 * A click emits pathSelected, either from a button or from the popup list. A right click opens a
 * menu whose target row travels to onActionTriggered() in m_menuIndex.
 */
#include "browser/folderlist/DirListFrame.h"

#include "browser/favorites/DirFavManager.h"
#include "browser/folderlist/DirListModel.h"
#include "common/platform/FileManager.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoPopup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolTip>

DirListFrame::DirListFrame(QWidget* parent)
    : QFrame(parent)
{
    // The layout measures with this font and paintEvent() draws with it; using different ones
    // would make texts overrun their buttons.
    m_font = font();
    m_font.setPixelSize(12);
    m_emptyText = tr("folder/nosubfolders");
    m_model = new DirListModel(this);
    // Buttons remember model row numbers and paths, so any change of the rows calls for a new
    // layout.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DirListFrame::updateRectInfo);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DirListFrame::updateRectInfo);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DirListFrame::updateRectInfo);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DirListFrame::updateRectInfo);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &DirListFrame::updateRectInfo);
    // Delivers move events with no button pressed, which the hover highlight depends on.
    setAttribute(Qt::WA_MouseTracking);

    // All actions share one slot, which tells them apart by sender.
    auto make = [this](const char* key, const char* name) {
        auto* action = new QAction(tr(key), this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, &DirListFrame::onActionTriggered);
        return action;
    };
    m_deleteAction = make("delete", "delete");
    m_renameAction = make("cmd/rename", "rename");
    m_addFavAction = make("favorites/addtofavorites", "addfavorite");
    m_removeFavAction = make("favorites/removefromfavorites", "removefavorite");
    m_showAction = make("showinfinder", "showinfinder");
}

QSize DirListFrame::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The height uses the same font height + 6 as the buttons in updateRectInfo(); change both
    // together.
    return QSize(m.left() + m.right() + 100, m.top() + m.bottom() + QFontMetrics(m_font).height() + 6);
}

void DirListFrame::setCurrentPath(const FS::PathInfo& path)
{
    m_model->setCurrentPath(path);
    updateRectInfo();
}

// Places buttons from left to right in coordinates relative to contentsRect(). Example with W =
// 200 and names 100 px wide: the first gets 70 px of text and x becomes 83, the second 64 px and x
// becomes 160. A third and last folder has 40 px left and is shown with 27 px of text; if a fourth
// follows, the "more" button takes x = 160 instead.
void DirListFrame::updateRectInfo()
{
    m_buttons.clear();
    // m_hover is an index into m_buttons, -1 for the "more" button or -2 for none. Old indexes
    // mean nothing after a new layout.
    m_hover = -2;
    const QFontMetrics fm(m_font);
    const int W = contentsRect().width();
    const int h = fm.height() + 6;
    const int n = m_model->rowCount();
    int x = 0;
    bool all = true;
    for (int i = 0; i < n; ++i) {
        const QModelIndex index = m_model->index(i, 0);
        const FS::PathInfo path = DirNodeModel::pathInfo(m_model, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int w = fm.horizontalAdvance(text);
        int avail = W - x;
        // Any folder but the last must leave 40 px, in case the next one does not fit and the
        // "more" button is needed.
        if (i != n - 1)
            avail -= 40;
        if (avail <= 33) {
            m_moreRect = QRect(W - 40, 0, 40, h);
            all = false;
            break;
        }
        // 13 px go to the 10 px of padding and the 3 px gap. As avail is at least 34 here, maxW is
        // at least 21 and never below the minimum of 20 used for short names.
        const int maxW = qMin(70, avail - 13);
        DirListRectInfo info;
        info.fullText = text;
        int t;
        if (w > maxW) {
            info.text = fm.elidedText(text, Qt::ElideMiddle, maxW);
            info.elided = true;
            t = maxW;
        } else {
            info.text = text;
            t = qMax(20, w);
        }
        info.rect = QRect(x, 0, t + 10, h);
        info.row = i;
        info.path = path;
        m_buttons.append(info);
        x += t + 13;
    }
    // Drops the rectangle of an earlier, narrower layout; the other methods take an empty one to
    // mean that there is no "more" button.
    if (all)
        m_moreRect = QRect();
    update();
}

void DirListFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateRectInfo();
}

void DirListFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setFont(m_font);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect contents = contentsRect();
    if (m_buttons.isEmpty()) {
        painter.setPen(m_textColor);
        painter.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter, m_emptyText);
        return;
    }
    const QPoint offset = contents.topLeft();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRect r = m_buttons.at(i).rect.translated(offset);
        painter.fillRect(r, i == m_hover ? m_backgroundHoverColor : m_backgroundColor);
        // Drawn in the 3 px gap before a button, at 60% of its height: for a height of 20 the line
        // runs from 4 to 16. An invalid colour turns separators off.
        if (i > 0 && m_separatorColor.isValid()) {
            const double l = 0.6 * r.height();
            const int sx = int(r.left() - 1.5);
            const int y1 = int(r.top() + (r.height() - l) * 0.5);
            const int y2 = int(y1 + l);
            painter.setPen(m_separatorColor);
            painter.drawLine(sx, y1, sx, y2);
        }
        painter.setPen(i == m_hover ? m_textHoverColor : m_textColor);
        painter.drawText(r, Qt::AlignCenter, m_buttons.at(i).text);
    }
    if (!m_moreRect.isEmpty()) {
        const QRect r = m_moreRect.translated(offset);
        painter.fillRect(r, m_hover == -1 ? m_backgroundHoverColor : m_backgroundColor);
        painter.setPen(m_hover == -1 ? m_textHoverColor : m_textColor);
        painter.drawText(r, Qt::AlignCenter, QString(QChar(0x22EF)));
    }
}

void DirListFrame::mouseMoveEvent(QMouseEvent* event)
{
    // Rectangles are stored relative to the contents area, so the position is converted before the
    // hit test.
    const QPoint p = event->pos() - contentsRect().topLeft();
    int hover = -2;
    if (!m_moreRect.isEmpty() && m_moreRect.contains(p)) {
        hover = -1;
    } else {
        for (int i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons.at(i).rect.contains(p)) {
                hover = i;
                break;
            }
        }
    }
    // Avoids a repaint for each pixel the mouse moves within one button.
    if (hover == m_hover)
        return;
    m_hover = hover;
    if (hover >= 0) {
        if (m_buttons.at(hover).elided)
            QToolTip::showText(event->globalPos(), m_buttons.at(hover).fullText, this);
        else
            QToolTip::hideText();
    }
    update();
}

void DirListFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    // No move event arrives once the mouse is outside, so the highlight has to be cleared here.
    m_hover = -2;
    update();
}

// Acts on press, not release. The right button opens the menu and the others select; on the "more"
// button any of them opens the popup.
void DirListFrame::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos() - contentsRect().topLeft();
    if (!m_moreRect.isEmpty() && m_moreRect.contains(p)) {
        showMorePopup();
        return;
    }
    for (const DirListRectInfo& info : qAsConst(m_buttons)) {
        if (!info.rect.contains(p))
            continue;
        if (event->button() == Qt::RightButton)
            onContextMenuRequested(event->pos(), m_model->index(info.row, 0));
        else if (info.path.levelCount() > 0)
            emit pathSelected(info.path);
        return;
    }
}

void DirListFrame::showMorePopup()
{
    m_hover = -2;
    update();
    auto* popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("dirListPopup"));
    popup->setCloseButtonVisible(false);
    // The popup is allocated anew for each opening and nothing keeps a pointer to it, so closing
    // it has to free it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* list = new QListView(content);
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(160, 400);
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Shares the frame's model, so the list shows all folders, including those that already have a
    // button.
    list->setModel(m_model);
    // Roots the view at the parent of the first row, the level the buttons are taken from.
    list->setRootIndex(m_model->index(0, 0).parent());
    connect(list, &QListView::clicked, this, &DirListFrame::onListViewClicked);
    layout->addWidget(list);
    popup->setContentWidget(content);
    const QRect contents = contentsRect();
    popup->move(mapToGlobal(QPoint(contents.left() + m_moreRect.left(), contents.top() + m_moreRect.bottom())));
    popup->show();
}

void DirListFrame::onListViewClicked(QModelIndex index)
{
    if (auto* widget = qobject_cast<QWidget*>(sender())) {
        // Closed rather than only hidden, so the popup is deleted as it asks.
        if (auto* popup = qobject_cast<CoPopup*>(widget->window()))
            popup->close();
    }
    // The index belongs to m_model, not to the popup, and can still be used after the close.
    const FS::PathInfo path = DirNodeModel::pathInfo(m_model, index);
    if (path.levelCount() > 0)
        emit pathSelected(path);
}

void DirListFrame::onContextMenuRequested(QPoint pnt, QModelIndex index)
{
    QList<QAction*> actions;
    if (index.isValid()) {
        // Bit 0x008 enables deleting, 0x010 renaming and 0x020 showing the folder; a clear bit
        // greys the action out but keeps it in the menu.
        const int f = index.data(DirNodeModel::FlagsRole).toInt();
        m_deleteAction->setEnabled(f & 0x008);
        m_renameAction->setEnabled(f & 0x010);
        actions << m_deleteAction << m_renameAction;
        const FS::PathInfo path = DirNodeModel::pathInfo(m_model, index);
        if (path.levelCount() > 0) {
            // The two favorite actions exclude each other: exactly one of them is enabled.
            const bool favorite = DirFavManager::instance()->contains(path);
            m_addFavAction->setEnabled(!favorite);
            m_removeFavAction->setEnabled(favorite);
            actions << m_addFavAction << m_removeFavAction;
        }
        m_showAction->setEnabled(f & 0x020);
        actions << m_showAction;
    }
    if (actions.isEmpty())
        return;
    // exec() blocks, and the chosen action's slot runs before it returns, so the index must be set
    // first. Resetting it afterwards makes onActionTriggered() ignore a trigger that comes from
    // outside the menu.
    m_menuIndex = index;
    QMenu::exec(actions, mapToGlobal(QPoint(pnt.x() + 4, pnt.y())), nullptr, this);
    m_menuIndex = QModelIndex();
}

void DirListFrame::onActionTriggered()
{
    if (!m_menuIndex.isValid())
        return;
    const QModelIndex index = m_menuIndex;
    const FS::PathInfo path = DirNodeModel::pathInfo(m_model, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QObject* action = sender();
    if (action == m_deleteAction) {
        if (CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool()) {
            QMessageBox box(QMessageBox::NoIcon, QString(), tr("fileop/querydelete").arg(text),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setObjectName(QStringLiteral("deleteQuestion"));
            box.setDefaultButton(QMessageBox::Yes);
            // Closing the box with Escape counts as No, so the folder is kept.
            if (box.exec() != QMessageBox::Yes)
                return;
        }
        DirNodeModel::removeFolder(m_model, index);
    } else if (action == m_renameAction) {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("renameDialog"));
        dialog.setWindowTitle(tr("cmd/rename"));
        dialog.setLabelText(tr("file/newname"));
        dialog.setTextValue(text);
        dialog.setTextEchoMode(QLineEdit::Normal);
        dialog.setInputMethodHints(Qt::ImhNone);
        dialog.resize(qMax(320, dialog.width()), dialog.height());
        // Cancelling or clearing the prefilled name leaves the folder as it is.
        if (dialog.exec() == QDialog::Accepted && !dialog.textValue().isEmpty())
            DirNodeModel::renameFolder(m_model, index, dialog.textValue());
    } else if (action == m_addFavAction) {
        DirFavManager::instance()->add(path, DirFavManager::End, FS::PathInfo());
    } else if (action == m_removeFavAction) {
        DirFavManager::instance()->remove(path);
    } else if (action == m_showAction) {
        FS::revealInExplorer(path);
    }
}
