#pragma once

#include "editor/core/ActionProperty.h"
#include "editor/shell/sidemenu/SideMenuEntry.h"

#include <QFrame>
#include <QVariantMap>

class CoIconButton;
class EditorArea;
class EditorModeFrame;
class QAction;
class QMenu;
class QVBoxLayout;

// A collapsible group of the side menu: a title button over a grid that starts hidden.
class EditorSideFrame_GroupFrame : public QFrame {
    Q_OBJECT
public:
    EditorSideFrame_GroupFrame(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QFrame* titleFrame() const { return m_titleFrame; }
    CoIconButton* titleButton() const { return m_titleButton; }
    QWidget* content() const { return m_content; }

public slots:
    void onButtonClicked();

private:
    QFrame* m_titleFrame = nullptr;
    CoIconButton* m_titleButton = nullptr;
    QWidget* m_content = nullptr;
};

// The editor's filter menu beside the view: the favourites and macros menu buttons over a
// scrolling list of filter buttons in groups. A choice leaves it only as menuSelected; it also
// keeps the catalogue of every filter it offers, from which the favourites are drawn.
class EditorSideFrame : public QFrame {
    Q_OBJECT
public:
    static const char* const FavoritesKey;

    explicit EditorSideFrame(EditorArea* parent);
    ~EditorSideFrame() override;

    void setModeFrame(EditorModeFrame* modeFrame) { m_modeFrame = modeFrame; }
    EditorModeFrame* modeFrame() const { return m_modeFrame; }
    EditorArea* area() const { return m_area; }
    const SideMenuEntryList& catalogue() const { return m_catalogue; }
    CoIconButton* quickMenuButton() const { return m_quickMenuButton; }
    CoIconButton* favoritesButton() const { return m_favoritesButton; }
    CoIconButton* macrosButton() const { return m_macrosButton; }

    // The favourite ids as stored: trimmed, split at "," with empty parts kept; none when blank.
    static QStringList storedFavorites();
    // Adds the favourites part of the favourites menu (separator and one action per id that
    // the catalogue knows, the first ten with their digit).
    void addFavoriteActions(QMenu* menu, const QStringList& ids) const;
    // Whether "save/savemacro" is offered: a macro step, a decoration or an object exists.
    bool canSaveMacro() const;

signals:
    void menuSelected(QString id, QString actionName);
    void menuSelected(QString id, QVariantMap params);
    void menuSelected(QString id, ActionProperty property, bool keepRedoHistory);
    void quickMenuSelected(QAction* action);

public slots:
    void onButtonClicked();
    void onMenuButtonClicked();
    void onQuickMenuButtonClicked();

private:
    QWidget* addRow(const QStringList& ids, bool toolTipBelow, CoIconButton* lead = nullptr);
    QWidget* addGrid(const QStringList& ids, QWidget* parent);
    void addSeparator();
    void addGroup(const QString& titleKey, const QStringList& ids);
    CoIconButton* makeIconButton(const QString& id, const QKeySequence& shortcut, QWidget* parent);
    CoIconButton* makeTextButton(const QString& id, QWidget* parent);
    SideMenuEntry appendEntry(const QString& id);
    void showFavoritesMenu(const QVariantMap& params);
    void showMacrosMenu(const QVariantMap& params);

    EditorArea* m_area = nullptr;
    EditorModeFrame* m_modeFrame = nullptr;
    CoIconButton* m_quickMenuButton = nullptr;
    CoIconButton* m_favoritesButton = nullptr;
    CoIconButton* m_macrosButton = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    SideMenuEntryList m_catalogue;
};
