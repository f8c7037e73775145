#pragma once

#include "image/ImageInfo.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>

class CoIconButton;
class ImageInfoFrame;
class QSizeGrip;

// Floating tool window with the metadata tree of the current file. It opens first beside an
// anchor widget and later where the user left it; a disabled dialog stays hidden and remembers
// whether it was open.
class ImageInfoDialog : public QFrame {
    Q_OBJECT
public:
    explicit ImageInfoDialog(QWidget* parent = nullptr);

    void setAnchor(QWidget* anchor, const QPoint& offset);
    void clear();
    void setImageInfo(const IMG::ImageInfo& info);
    void setFiles(int count, quint64 totalBytes);
    void setEditButtonVisible(bool visible);
    void setNavigationVisible(bool visible);
    void setTitleSuffix(const QString& suffix);

    ImageInfoFrame* frame() const { return m_frame; }
    CoIconButton* titleButton() const { return m_title; }
    bool isDialogEnabled() const { return m_enabled; }

signals:
    void navigate(int direction);
    void editMetaRequested(QString filePath);

public slots:
    void setDialogEnabled(bool enabled);
    void setDialogVisible(bool visible);
    void toggleDialog();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAtAnchor();

    CoIconButton* m_title = nullptr;
    ImageInfoFrame* m_frame = nullptr;
    QSizeGrip* m_grip = nullptr;
    QPointer<QWidget> m_anchor;
    QPoint m_anchorOffset;
    bool m_positioned = false;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_startPosition;
    bool m_enabled = true;
    bool m_wasVisible = true;
};
