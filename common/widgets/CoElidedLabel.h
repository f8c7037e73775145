#pragma once

#include <QLabel>

// One-line label that shortens its text with an ellipsis when it does not fit, and can
// offer the full text as a tool tip.
class CoElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit CoElidedLabel(QWidget* parent = nullptr);

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElidedToolTip(bool on) { m_elidedToolTip = on; }
    // The full text when the last paint shortened it, else empty.
    QString fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    bool m_elidedToolTip = false;
    QString m_fullText;
};
