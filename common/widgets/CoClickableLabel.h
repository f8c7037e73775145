#pragma once

#include <QLabel>

// A label that reports a mouse press as clicked().
class CoClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit CoClickableLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
