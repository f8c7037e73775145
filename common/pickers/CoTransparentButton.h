#pragma once

#include "common/widgets/CoBrushItemButton.h"

#include <QPixmap>

// The transparent tile of the fill picker: the transparency image drawn over the whole face.
class CoTransparentButton : public CoBrushItemButton {
    Q_OBJECT
public:
    explicit CoTransparentButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

public slots:
    void drawContent(QPainter* painter, const QRectF& rect) override;

private:
    // Loaded on the first paint, kept until the button goes.
    QPixmap m_image;
};
