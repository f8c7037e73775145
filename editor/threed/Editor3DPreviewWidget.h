#pragma once

#include "editor/scene/EditorHandlePreviewWidget.h"

#include <QVariantMap>

class Editor3DItem;

// The preview of the 3D panels: the last rendered image, always fitted to the widget, with a
// drag band over it. At the end of a drag it emits commit(); the panel reads dragState() and
// turns the drag into rotations.
class Editor3DPreviewWidget : public EditorHandlePreviewWidget {
    Q_OBJECT
public:
    explicit Editor3DPreviewWidget(QWidget* parent = nullptr);

    // Shows the image and gives the drag item its size (the preview source, every result).
    void setImage(const QImage& image);
    // Shows the image and leaves the drag item as it is (the compare button).
    void showImage(const QImage& image);
    QVariantMap dragState() const;

    Editor3DItem* item() const { return m_item; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;

private:
    Editor3DItem* m_item = nullptr;
};
