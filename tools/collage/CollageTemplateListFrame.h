#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>

class CollageGraphicsItem;
class CollageTemplate;

// One cell of the template list.
struct CollageTemplateListItem {
    QString label;
    QRect labelRect;
    int row = 0;
    int column = 0;
    QRect cellRect;
    QRect drawingRect;
    CollageTemplate* collageTemplate = nullptr;
};

// Number before the first "-" (0 when it is not one), then the whole names case-sensitively.
bool templateNameLessThan(const CollageTemplate* a, const CollageTemplate* b);
// The part before the first "-", "999" for a name without one.
QString templateGroupKey(const QString& name);

// Every collage template as a small line drawing, three to a row, grouped by the number its name
// starts with. A press on a cell lays that template on the canvas, keeping the photos.
class CollageTemplateListFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor normalColor READ normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor normalLineColor READ normalLineColor WRITE setNormalLineColor)
    Q_PROPERTY(QColor selectedLineColor READ selectedLineColor WRITE setSelectedLineColor)
    Q_PROPERTY(QColor groupColor READ groupColor WRITE setGroupColor)
public:
    // The templates of the collage resource folders.
    CollageTemplateListFrame(CollageGraphicsItem* item, QWidget* parent = nullptr);
    // The given templates; the frame takes them over.
    CollageTemplateListFrame(CollageGraphicsItem* item, const QList<CollageTemplate*>& templates,
                             QWidget* parent = nullptr);
    ~CollageTemplateListFrame() override;

    QSize sizeHint() const override;

    QColor normalColor() const { return m_normalColor; }
    void setNormalColor(const QColor& color);
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor& color);
    QColor normalLineColor() const { return m_normalLineColor; }
    void setNormalLineColor(const QColor& color);
    QColor selectedLineColor() const { return m_selectedLineColor; }
    void setSelectedLineColor(const QColor& color);
    QColor groupColor() const { return m_groupColor; }
    void setGroupColor(const QColor& color);

    int indexOfTemplate(const QString& name) const;
    QString groupAt(int y) const;
    int groupTop(const QString& label) const;
    int cellTop(int index) const;
    void selectIndex(int index);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_selectedIndex; }

    const QList<CollageTemplateListItem*>& items() const { return m_items; }
    QRect contentRect() const { return m_contentRect; }
    void relayout(const QSize& size);

signals:
    // A template was laid on the canvas from the list (press or selectIndex).
    void templateSelected(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(QList<CollageTemplate*> templates);
    void applyTemplate(int index);

    CollageGraphicsItem* m_item = nullptr;
    QColor m_normalColor = Qt::transparent;
    QColor m_selectedColor = Qt::blue;
    QColor m_normalLineColor = QColor(128, 128, 128);
    QColor m_selectedLineColor = Qt::blue;
    QColor m_groupColor = Qt::black;
    QList<CollageTemplateListItem*> m_items;
    QFont m_font;
    QRect m_contentRect;
    int m_selectedIndex = -1;
};
