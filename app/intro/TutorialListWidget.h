#pragma once

#include <QFont>
#include <QList>
#include <QSize>
#include <QVariantMap>
#include <QWidget>

class CoImageLoader;

// One group's grid of tutorial icons, four columns of 66 x 66 cells with captions over the
// icons; icons load in the background.
class TutorialListWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
public:
    static constexpr int Columns = 4;

    explicit TutorialListWidget(const QString& name, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QList<QVariantMap> entries() const { return m_entries; }
    int count() const { return m_entries.size(); }
    int spacing() const { return m_spacing; }
    void setSpacing(int spacing);
    int hoverIndex() const { return m_hover; }
    int pressedIndex() const { return m_pressed; }
    CoImageLoader* loader() const { return m_loader; }

    void loadEntries(const QString& name);
    void relayout();
    int indexAt(const QPoint& p) const;
    void repaintEntry(int index);

signals:
    void selected(int index);

public slots:
    void onImageLoaded(QString path);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QList<QVariantMap> m_entries;
    int m_spacing = 0;
    CoImageLoader* m_loader = nullptr;
    QSize m_iconSize = QSize(60, 60);
    QSize m_cellSize = QSize(66, 66);
    int m_pressed = -1;
    int m_hover = -1;
    QFont m_font;
};
