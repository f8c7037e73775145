#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoPopup.h"
#include "editor/objects/VectorShape.h"

#include <QColor>
#include <QHash>
#include <QMap>

class CoImageListWidget;
class QButtonGroup;
class QGridLayout;

// The picker of the figure for a new shape object: a row of basic figures (optional) over a
// categorised list of vector shape files. It creates nothing; the owner reads the result after
// closed().
class EditorObjectShapeVectorListPopup : public CoPopup {
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)
public:
    // Fills each preview with the fill colour; a file is read once and then kept.
    class ListItemDelegate : public CoImageListFileItemDelegate {
    public:
        explicit ListItemDelegate(QObject* parent = nullptr);
        void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
                   const QRect& target, bool selected) override;
        QColor fillColor() const { return m_fillColor; }
        void setFillColor(const QColor& color) { m_fillColor = color; }
        int readCount() const { return m_readCount; }

    private:
        QColor m_fillColor = Qt::white;
        QHash<QString, VectorShape> m_cache;
        int m_readCount = 0;
    };

    explicit EditorObjectShapeVectorListPopup(bool showFigures, QWidget* parent = nullptr);

    QString shapeType() const;
    QString selectedFilePath() const;
    QColor shapeColor() const;
    void setShapeColor(const QColor& color);

    CoImageListWidget* listWidget() const { return m_list; }
    ListItemDelegate* delegate() const { return m_delegate; }
    QButtonGroup* categoryButtons() const { return m_group; }
    QList<CoImageListCategory> categories() const { return m_categories; }
    QWidget* figureRow() const { return m_figureRow; }

signals:
    void fileSelected(QString filePath);

public slots:
    void accept() override;
    void prepareShow();
    void load();
    void onFileSelected(QString filePath, bool doubleClick);
    void onCategoryButtonClicked(int id);
    void onBasicShapeButtonClicked();

private:
    bool m_accepted = false;
    QString m_shapeType;
    QList<CoImageListCategory> m_categories;
    QMap<int, QString> m_rememberedFiles;
    QButtonGroup* m_group = nullptr;
    QGridLayout* m_categoryGrid = nullptr;
    CoImageListWidget* m_list = nullptr;
    ListItemDelegate* m_delegate = nullptr;
    QWidget* m_figureRow = nullptr;
};
