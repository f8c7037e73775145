#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListItem.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class CoImageListWidget;
class CoImageLoader;
class QButtonGroup;
class QGridLayout;

// The picture chooser of the object overlay popup: a column of category buttons (mask, pattern,
// overlay, old photo, dirt, texture) beside the image list of the chosen category, with an empty
// area below the lists for the owner's controls. All six categories are built once.
class EditorObjectOverlayListWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)
public:
    // Draws each category's thumbnails in the way that suits its pictures.
    class ListItemDelegate : public CoImageListFileItemDelegate {
    public:
        explicit ListItemDelegate(QObject* parent = nullptr);

        void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
                   const QRect& target, bool selected) override;

        QColor color() const { return m_color; }
        void setColor(const QColor& color) { m_color = color; }
        void setThumbnailScales(const QString& category, const QMap<QString, QString>& scales)
        {
            m_thumbnailScales.insert(category, scales);
        }
        QMap<QString, QString> thumbnailScales(const QString& category) const
        {
            return m_thumbnailScales.value(category);
        }
        CoImageLoader* ownLoader() const { return m_ownLoader; }

    private:
        void onImageLoaded(const QString& filePath);
        void fillWithTile(QPainter* painter, const QImage& tile, const QSize& size, const QRect& rect, double scale,
                          bool centred);

        QColor m_color = Qt::white;
        CoImageLoader* m_ownLoader = nullptr;
        QMap<QString, QMap<QString, QString>> m_thumbnailScales;
    };

    explicit EditorObjectOverlayListWidget(QWidget* parent = nullptr);

    QString currentCategory() const;
    QString currentFilePath() const;
    void select(const QString& filePath, const QString& category);
    void updateListVisibility();
    QWidget* controlsArea() const { return m_controlsArea; }
    // The popup's own name for the controls area.
    QWidget* controlsWidget() const { return m_controlsArea; }
    // Same as select.
    void selectOverlay(const QString& filePath, const QString& category) { select(filePath, category); }

    QColor shapeColor() const;
    void setShapeColor(const QColor& color);

    int categoryCount() const { return m_categoryLists.size(); }
    CoImageListWidget* list(int index) const { return m_lists.value(index); }
    QButtonGroup* buttonGroup() const { return m_buttons; }
    QList<CoImageListCategory> categoryLists(int index) const { return m_categoryLists.value(index); }

    // The entries of one asset sub-folder, by group key (name up to the first "-").
    static void listCategoryFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* itemsByGroup,
                                   const QString& data);

signals:
    void fileSelected(QString filePath, bool doubleClick);

private slots:
    void onFileSelected(QString filePath, bool doubleClick);
    void onCategoryButtonClicked(int id);

private:
    void addCategory(const QString& folder, const QString& name, const QString& titleKey, const QString& icon);

    QList<CoImageListWidget*> m_lists;
    QList<QList<CoImageListCategory>> m_categoryLists;
    ListItemDelegate* m_delegate = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QGridLayout* m_buttonGrid = nullptr;
    QWidget* m_controlsArea = nullptr;
};
