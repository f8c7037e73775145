#pragma once

#include <QColor>
#include <QLabel>

// The hint shown on an empty canvas ("drop a picture here"); its links take the anchor colour
// that the style sheet sets.
class DropHintLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor anchorColor READ anchorColor WRITE setAnchorColor)
public:
    explicit DropHintLabel(QWidget* parent = nullptr);

    QColor anchorColor() const { return m_anchorColor; }
    void setAnchorColor(const QColor& color) { m_anchorColor = color; }
    void setHintText(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    void resizeToText();

    QColor m_anchorColor = QColor(0, 204, 255);
    QString m_hint;
};
