/*
 * Declares a panel that takes image information in through setInfo and reports close, edit and
 * size events as signals, leaving the response to its owner.
 */
#pragma once

#include <QFrame>

class CoIconButton;
class ImageInfoFrame;
namespace IMG {
class ImageInfo;
}

// The metadata panel at the top right of the full-screen view.
class FullScreenInfoDetailView : public QFrame {
    Q_OBJECT
public:
    explicit FullScreenInfoDetailView(QWidget* parent = nullptr);

    void setInfo(const IMG::ImageInfo& info);
    ImageInfoFrame* infoFrame() const { return m_tree; }
    CoIconButton* closeButton() const { return m_close; }

signals:
    // Emitted at the end of setInfo(), after the resize, so a receiver can position the panel by
    // its final size.
    void geometryChanged();
    void closeRequested();
    void editMetaRequested(QString filePath);

private:
    CoIconButton* m_close = nullptr;
    ImageInfoFrame* m_tree = nullptr;
};
