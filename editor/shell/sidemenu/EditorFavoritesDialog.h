#pragma once

#include "editor/shell/sidemenu/SideMenuEntry.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class CoIconButton;
class CoScrollArea;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Chooses and orders the side menu's favourite filters: every filter that is not a favourite
// on the left, the favourites in their order on the right. Reads and writes no setting; the
// caller stores favorites() when the dialog was accepted.
class EditorFavoritesDialog : public QDialog {
    Q_OBJECT
public:
    EditorFavoritesDialog(const SideMenuEntryList& entries, QWidget* parent = nullptr);
    ~EditorFavoritesDialog() override;

    // Called once, right after construction. Ids the catalogue does not know keep their place.
    void setFavorites(const QStringList& ids);
    QStringList favorites() const { return m_favorites; }

    // The row buttons (null when the id has no such row).
    CoIconButton* allRowButton(const QString& id) const;
    CoIconButton* favoriteRowButton(const QString& id) const;
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* sortButton() const { return m_sort; }
    QPushButton* allSelectAllButton() const { return m_allAll; }
    QPushButton* allSelectNoneButton() const { return m_allNone; }
    QPushButton* favoritesSelectAllButton() const { return m_favAll; }
    QPushButton* favoritesSelectNoneButton() const { return m_favNone; }
    QLabel* allCountLabel() const { return m_allCount; }
    QLabel* favoritesCountLabel() const { return m_favCount; }
    QLabel* allSelectionLabel() const { return m_allSelection; }
    QLabel* favoritesSelectionLabel() const { return m_favSelection; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    // Favourite rows in layout order, by id.
    QStringList favoriteRowOrder() const;

signals:
    void updateScroll(int pos);

public slots:
    void onButtonClicked();
    void onAdd();
    void onRemove();
    void onUp();
    void onDown();
    void onSort();
    void onCheckButtonClicked();
    void onUpdateScroll(int pos);
    void onOrgButtonClicked();
    void onFavoritesButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QFrame* frame = nullptr;
        CoIconButton* button = nullptr;
    };

    Row createRow(QVBoxLayout* layout, const SideMenuEntry& entry);
    QWidget* buildList(CoScrollArea** scroll, QVBoxLayout** rows);
    void buildFavoriteRows();
    Row makeFavoriteRow(const QString& id);
    void addFavorite(const QString& id);
    bool removeFavorite(const QString& id);
    void moveSelected(bool up);
    void placeFavoriteRows();
    void unselectAll(bool favoritesList);
    void updateButtons();

    SideMenuEntryList m_entries;
    QStringList m_favorites;
    QMap<QString, Row> m_allRows;
    QMap<QString, Row> m_favoriteRows;
    QVBoxLayout* m_allLayout = nullptr;
    QVBoxLayout* m_favLayout = nullptr;
    CoScrollArea* m_allScroll = nullptr;
    CoScrollArea* m_favScroll = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_sort = nullptr;
    QPushButton* m_allAll = nullptr;
    QPushButton* m_allNone = nullptr;
    QPushButton* m_favAll = nullptr;
    QPushButton* m_favNone = nullptr;
    QLabel* m_allCount = nullptr;
    QLabel* m_favCount = nullptr;
    QLabel* m_allSelection = nullptr;
    QLabel* m_favSelection = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
