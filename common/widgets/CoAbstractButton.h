#pragma once

#include <QAbstractButton>
#include <QColor>

// Base of the picker buttons: a fixed-height square-cornered button whose face the subclass
// draws; the frame, the hover ring and the disabled look are drawn here.
class CoAbstractButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor disabledBorderColor READ disabledBorderColor WRITE setDisabledBorderColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
public:
    explicit CoAbstractButton(QWidget* parent = nullptr);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    QColor disabledBorderColor() const { return m_disabledBorderColor; }
    void setDisabledBorderColor(const QColor& color);
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color);

    void setCompact();
    QSize sizeHint() const override;

public slots:
    virtual void drawContent(QPainter* painter, const QRectF& rect) = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor m_borderColor = QColor(128, 128, 128);
    QColor m_disabledBorderColor = QColor(128, 128, 128);
    QColor m_hoverColor = QColor(0, 204, 255);
    int m_hintWidth = 66;
};
