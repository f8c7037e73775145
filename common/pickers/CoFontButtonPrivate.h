/*
 * Declares the font popup and the list view it uses twice, for installed families and for
 * favourites. The view turns mouse events into signals, and the popup turns those, together with
 * selection changes, into a single stream of nameChanged. A caller sets tracking and the current
 * name, connects to nameChanged and then shows the popup.
 */
#pragma once

#include "common/widgets/CoPopup.h"

#include <QColor>
#include <QStringList>
#include <QTreeView>

class CoFontModel;
class CoFontTreeViewDelegate;
class CoIconButton;
class QDialogButtonBox;
class QLabel;

namespace CoFontButtonPrivate {

// A list of font rows that reports the row under the pointer on every move (no drag
// selection) and a left double click.
class FontsTreeView : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor hoverTextColor READ hoverTextColor WRITE setHoverTextColor)
public:
    explicit FontsTreeView(QWidget* parent = nullptr);

    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color);
    QColor hoverTextColor() const { return m_hoverTextColor; }
    void setHoverTextColor(const QColor& color);
    CoFontTreeViewDelegate* fontDelegate() const { return m_delegate; }
    // Null when the view has no model or one of another type.
    CoFontModel* fontModel() const;

signals:
    // Takes no index and hides the base class signal of the same name, so connecting through
    // FontsTreeView gets this one.
    void doubleClicked();
    void mouseMoved(QModelIndex index);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CoFontTreeViewDelegate* m_delegate = nullptr;
    QColor m_hoverColor;
    QColor m_hoverTextColor;
};

class Popup : public CoPopup {
    Q_OBJECT
public:
    // visibleRows only feeds a minimum height for the content, which the screen's height can cut
    // down.
    Popup(int visibleRows, QWidget* parent = nullptr);

    void setTracking(bool on) { m_tracking = on; }
    void setCurrentName(const QString& name);
    QString currentName() const { return m_current; }
    QStringList favorites() const { return m_favorites; }

    FontsTreeView* fontList() const { return m_fontList; }
    FontsTreeView* favoriteList() const { return m_favoriteList; }
    CoIconButton* addButton() const { return m_addButton; }
    CoIconButton* removeButton() const { return m_removeButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    // Sent for previews, selections, accept and reject alike; it does not mean the choice is
    // final.
    void nameChanged(QString name);

public slots:
    void accept() override;
    void reject() override;
    void onFavoriteButtonClicked();
    void onSelectionChanged();
    void onFavoriteSelectionChanged();
    void onSelectFavorite();
    void onSelect();
    void onMouseMoved(QModelIndex index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList(FontsTreeView* list);
    void loadFavorites();
    void selectName(FontsTreeView* list, const QString& name);
    void updateFavoriteButtons();
    void updateFavoriteHeight();
    void preview(const QString& name);

    FontsTreeView* m_fontList = nullptr;
    FontsTreeView* m_favoriteList = nullptr;
    QLabel* m_favoritesLabel = nullptr;
    CoIconButton* m_addButton = nullptr;
    CoIconButton* m_removeButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    // Covers hovering only; a newly selected row is reported whatever this says.
    bool m_tracking = false;
    QString m_current;
    QString m_initial;
    QString m_lastPreviewed;
    QStringList m_favorites;
    // True when m_current is not among the favourites, so the next button click adds rather than
    // removes.
    bool m_addMode = true;
};

} // namespace CoFontButtonPrivate
