#pragma once

#include "editor/scene/EditorHandlePreviewWidget.h"

#include <QVariantMap>

class EditorStretchItem;

// The stretch and cut panels' preview: the image in a view that always shows all of it (the
// user cannot zoom), with the guide item over it.
class EditorStretchPreviewWidget : public EditorHandlePreviewWidget {
    Q_OBJECT
public:
    explicit EditorStretchPreviewWidget(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void showImage(const QImage& image);
    QVariantMap stretchProperty() const;
    void setStripParameters(const QVariantMap& strips);
    void setMode(int mode);
    void fitView() override;

    EditorStretchItem* item() const { return m_item; }

private:
    EditorStretchItem* m_item = nullptr;
};
