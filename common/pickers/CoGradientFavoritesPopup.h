#pragma once

#include "common/pickers/CoGradientData.h"
#include "common/widgets/CoPopup.h"

#include <QColor>
#include <QGradient>
#include <QLinearGradient>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class CoIconButton;

namespace CoGradientFavoritesPopupPrivate {

// One favourite: a duo pair (type 1) or a colour and an opacity ramp (type 2); type 0 is none.
class ListItem {
public:
    ListItem() = default;
    ListItem(const ListItem& other) { *this = other; }
    ListItem& operator=(const ListItem& other);
    virtual ~ListItem() = default;
    bool operator==(const ListItem& other) const;
    bool operator!=(const ListItem& other) const { return !(*this == other); }

    int type = 0;
    QColor color0;
    QColor color1;
    QGradient colorGradient = QLinearGradient();
    QGradient opacityGradient = QLinearGradient();
};

// The stored texts of "Favorites/GradientDuo" and "Favorites/GradientPoly". Malformed entries are
// skipped; no more than maxCount favourites come back.
QList<ListItem> parseDuoFavorites(const QString& text, int maxCount = 10);
QList<ListItem> parsePolyFavorites(const QString& text, int maxCount = 10);
QString formatFavorites(const QList<ListItem>& items);

class ListControlWidget : public QWidget {
    Q_OBJECT
public:
    explicit ListControlWidget(QWidget* parent = nullptr);

    CoIconButton* upButton() const { return m_up; }
    CoIconButton* downButton() const { return m_down; }
    CoIconButton* deleteButton() const { return m_delete; }
    CoIconButton* addButton() const { return m_add; }

signals:
    void buttonClicked(int type);

public slots:
    void onButtonClicked();

private:
    CoIconButton* m_up = nullptr;
    CoIconButton* m_down = nullptr;
    CoIconButton* m_delete = nullptr;
    CoIconButton* m_add = nullptr;
};

class ListWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 28;
    static constexpr int Inset = 8;
    static constexpr int MaxCount = 10;

    ListWidget(ListControlWidget* controls, int mode, int minimumHeight, QWidget* parent = nullptr);
    ~ListWidget() override;

    int mode() const { return m_mode; }
    int count() const { return m_items.size(); }
    const ListItem& item(int index) const { return m_items.at(index); }
    int currentIndex() const { return m_currentIndex; }
    const ListItem& candidate() const { return m_candidate; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    // Whether a favourite was shown to the owner since the popup opened.
    bool hasPreviewed() const { return m_previewed; }

    void setCurrentIndex(int index, bool doubleClick);
    void saveFavorites();
    void setDuoColors(const QColor& color0, const QColor& color1);
    void setPolyGradients(const QGradient& colorGradient, const QGradient& opacityGradient);
    // Top of row index in widget coordinates.
    int rowTop(int index) const;

    QSize sizeHint() const override;

signals:
    void selectionChanged(void* item, bool doubleClick);
    void scrollRequested(int x, int y, int xmargin, int ymargin);

public slots:
    void onControlButtonClicked(int type);
    void onScrollRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setCandidate(const ListItem& candidate);
    void updateAddButton();
    void updateEmptyLabel();
    int rowAt(int y) const;

    QList<ListItem> m_items;
    int m_currentIndex = -1;
    ListControlWidget* m_controls = nullptr;
    int m_mode = 0;
    int m_minimumHeight = 0;
    ListItem m_candidate;
    QLabel* m_emptyLabel = nullptr;
    bool m_previewed = false;
};

} // namespace CoGradientFavoritesPopupPrivate

// The user's favourite gradients of one kind (duo pairs or poly ramps), at most ten, kept in the
// settings store after every change. Selecting a favourite previews it in the owner at once;
// Cancel gives the owner back the gradient it had when the popup opened.
class CoGradientFavoritesPopup : public CoPopup {
    Q_OBJECT
public:
    // kind: 0 duo favourites, 2 poly favourites; anything else keeps no favourites.
    explicit CoGradientFavoritesPopup(int kind, QWidget* parent = nullptr);
    ~CoGradientFavoritesPopup() override;

    void setDuoColors(const QColor& color0, const QColor& color1);
    void setPolyGradients(const QGradient& colorGradient, const QGradient& opacityGradient);

    CoGradientFavoritesPopupPrivate::ListWidget* listWidget() const;
    CoGradientFavoritesPopupPrivate::ListControlWidget* controls() const;
    QWidget* scrollArea() const;

signals:
    void duoColorChanged(QColor color0, QColor color1);
    void polyGradientsChanged(QGradient colorGradient, QGradient opacityGradient);

public slots:
    void onAccepted();
    void onRejected();
    void onSelectionChanged(void* item, bool doubleClick);
    void onScrollRequested(int x, int y, int xmargin, int ymargin);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
