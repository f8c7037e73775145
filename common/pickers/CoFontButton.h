#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>

// The font family chooser: shows the current family's name and opens a popup with every
// installed family drawn in its own font and the user's favourites.
class CoFontButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
public:
    explicit CoFontButton(QWidget* parent = nullptr);

    void setCurrentFont(const QFont& font);
    QString fontName() const { return m_name; }
    void setTracking(bool on) { m_tracking = on; }
    bool isTracking() const { return m_tracking; }
    void setPopupAnchor(QWidget* anchor, int anchorAlignment, int popupAlignment, int margin);
    // List rows the popup is sized for.
    void setVisibleRows(int rows) { m_visibleRows = qMax(1, rows); }
    int visibleRows() const { return m_visibleRows; }

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color);

    QSize sizeHint() const override;

signals:
    void fontChanged(QFont font);

public slots:
    void onButtonClicked();
    void onNameChanged(QString name);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor m_borderColor = QColor(128, 128, 128);
    QColor m_hoverColor = QColor(0, 0, 160);
    void setName(const QString& name);

    QString m_name;
    QString m_shownName;
    bool m_hovered = false;
    int m_visibleRows = 22;
    QPointer<QWidget> m_anchor;
    int m_margin = 0;
    int m_anchorAlignment = 0;
    int m_popupAlignment = 0;
    bool m_tracking = false;
};
