#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListItem.h"
#include "editor/pageparts/FilmAssetListing.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class CoImageListWidget;
class CoImageLoader;
class QButtonGroup;
class QGridLayout;

// The picture chooser of the object overlay popup: a column of category buttons (mask,
// pattern, overlay, old photo, dirt, texture) and the picture list of the chosen category, with
// an empty area below for the popup's own controls. Every category is built once, here.
class EditorObjectOverlayListWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)
public:
    // One delegate draws every list, each entry by its category (the entry's data): dirt
    // lifted onto grey, a magnified corner of a texture, a mask's picture, a repeating pattern.
    class ListItemDelegate : public CoImageListFileItemDelegate {
    public:
        explicit ListItemDelegate(QObject* parent = nullptr);

        void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
                   const QRect& target, bool selected) override;
        // Same as paint, by the name the overlay popup knows it.
        void drawImage(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& size,
                       const QRect& rect);

        QColor color() const { return m_color; }
        void setColor(const QColor& color) { m_color = color; }
        void setThumbnailScales(const QString& category, const QMap<QString, QString>& scales);
        QMap<QString, QString> thumbnailScales(const QString& category) const { return m_scales.value(category); }
        CoImageLoader* ownLoader() const { return m_ownLoader; }
        // The scale a pattern's thumbnail is drawn at: its "ThumbnailScale" value, 1 without one.
        double patternScale(const QString& filePath) const;

        void onImageLoaded(const QString& filePath);

    private:
        void fillWithTile(QPainter* painter, const QString& path, const QSize& size, const QRect& rect, bool centred,
                          double scale);

        QColor m_color = Qt::white;
        CoImageLoader* m_ownLoader = nullptr;
        QMap<QString, QMap<QString, QString>> m_scales;
    };

    explicit EditorObjectOverlayListWidget(QWidget* parent = nullptr);
    ~EditorObjectOverlayListWidget() override;

    QString currentCategory() const;
    QString currentFilePath() const;
    void select(const QString& filePath, const QString& category);
    void updateListVisibility();
    QWidget* controlsArea() const { return m_controlsArea; }
    // The popup's own names for the controls area and for select.
    QWidget* controlsWidget() const { return m_controlsArea; }
    void selectOverlay(const QString& filePath, const QString& category) { select(filePath, category); }

    QColor shapeColor() const;
    void setShapeColor(const QColor& color);

    int categoryCount() const { return m_categories.size(); }
    CoImageListWidget* list(int index) const { return m_lists.value(index); }
    QList<CoImageListCategory> categoryLists(int index) const { return m_categories.value(index); }
    QButtonGroup* buttonGroup() const { return m_buttons; }
    ListItemDelegate* itemDelegate() const { return m_delegate; }

    // The pictures of one folder of a category: its ".ini" mask files for "mask", else its
    // "*.png", "*.jpg" and "*.svg" pictures; each entry's data is the category name.
    static void listCategoryFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup,
                                   const QString& data);

signals:
    void fileSelected(QString filePath, bool doubleClick);

public slots:
    void onFileSelected(QString filePath, bool doubleClick);
    void onCategoryButtonClicked(int id);

private:
    void addCategory(const QString& folder, const QString& name, const QString& titleKey, const QString& icon);

    QList<CoImageListWidget*> m_lists;
    QList<QList<CoImageListCategory>> m_categories;
    ListItemDelegate* m_delegate = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QGridLayout* m_buttonGrid = nullptr;
    QWidget* m_controlsArea = nullptr;
};
