/*
 * Declares a strip that paints its own buttons and handles their mouse input itself, from a list
 * of laid-out rectangles rather than child widgets. The rows come from a DirListModel, and the
 * strip keeps their layout in m_buttons beside the rectangle of the extra button in m_moreRect.
 * The colours are Qt properties, so a style sheet can set them through the qproperty- syntax. A
 * chosen folder leaves the strip as the pathSelected signal.
 */
#pragma once

#include "common/fs/PathInfo.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QModelIndex>

class DirListModel;
class QAction;

// One laid-out button of the folder list.
struct DirListRectInfo {
    // Both strings are kept because the painted one may be shortened; elided records that the two
    // differ in this way.
    QString fullText;
    QString text;
    bool elided = false;
    QRect rect;
    int row = 0;
    FS::PathInfo path;
};

// The one-line strip of the current folder's sub-folders: a click opens one, the button at
// the right end lists those that do not fit, a right click offers the folder commands.
class DirListFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor textHoverColor READ textHoverColor WRITE setTextHoverColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor backgroundHoverColor READ backgroundHoverColor WRITE setBackgroundHoverColor)
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor)
public:
    explicit DirListFrame(QWidget* parent = nullptr);

    QColor textColor() const { return m_textColor; }
    // Each colour setter asks for a repaint with update(), which Qt merges, so a style sheet that
    // sets all five in a row does not paint five times.
    void setTextColor(const QColor& c) { m_textColor = c; update(); }
    QColor textHoverColor() const { return m_textHoverColor; }
    void setTextHoverColor(const QColor& c) { m_textHoverColor = c; update(); }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& c) { m_backgroundColor = c; update(); }
    QColor backgroundHoverColor() const { return m_backgroundHoverColor; }
    void setBackgroundHoverColor(const QColor& c) { m_backgroundHoverColor = c; update(); }
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& c) { m_separatorColor = c; update(); }

    void setCurrentPath(const FS::PathInfo& path);
    DirListModel* model() const { return m_model; }
    // This is a reference to the live list, so a caller must not keep it, or an element of it,
    // across a new layout.
    const QList<DirListRectInfo>& buttons() const { return m_buttons; }
    QRect moreRect() const { return m_moreRect; }
    int hover() const { return m_hover; }

    QSize sizeHint() const override;

signals:
    void pathSelected(FS::PathInfo pathInfo);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateRectInfo();
    void onContextMenuRequested(QPoint pnt, QModelIndex index);
    void onActionTriggered();
    void onListViewClicked(QModelIndex index);

private:
    void showMorePopup();

    QColor m_textColor = Qt::white;
    QColor m_textHoverColor = Qt::blue;
    QColor m_backgroundColor = Qt::black;
    QColor m_backgroundHoverColor = Qt::black;
    // The one colour without a default: it stays an invalid QColor until the property is set.
    QColor m_separatorColor;
    QFont m_font;
    QString m_emptyText;
    DirListModel* m_model;
    QAction* m_deleteAction;
    QAction* m_renameAction;
    QAction* m_addFavAction;
    QAction* m_removeFavAction;
    QAction* m_showAction;
    QList<DirListRectInfo> m_buttons;
    QRect m_moreRect;
    // The start value -2 is no index into m_buttons, so it cannot match a button.
    int m_hover = -2;
    // A plain, non-persistent index: it holds only until the model's rows change or the model is
    // reset.
    QModelIndex m_menuIndex;
};
