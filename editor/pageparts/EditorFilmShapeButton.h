#pragma once

#include "common/widgets/CoAbstractButton.h"

#include <QImage>
#include <QPointer>
#include <QString>

class EditorArea;
class EditorFilmShapeListPopup;

// Shows a chosen shape picture; a click opens the grid of shapes under the button. A picture
// that is none of the program's own (a stored path may name any file) is decoded on a pool
// thread behind the page's busy ring, and shows when it arrives.
class EditorFilmShapeButton : public CoAbstractButton {
    Q_OBJECT
public:
    QString filePath() const { return m_filePath; }
    // Shows a stored or default shape; emits nothing.
    void setFilePath(const QString& path);
    QImage thumbnail() const { return m_thumbnail; }
    bool isLoading() const { return m_loading; }
    bool livePreview() const { return m_livePreview; }
    void setLivePreview(bool on) { m_livePreview = on; }

    // The picture, premultiplied, halved once when wider than 48 pixels; null when unreadable.
    static QImage loadThumbnail(const QString& path);

signals:
    void fileSelected(QString filePath);

public slots:
    void onButtonClicked();
    void onFileSelected(QString filePath);
    void drawContent(QPainter* painter, const QRectF& rect) override;

protected:
    // frameInset: the margin between the frame and the drawn picture.
    EditorFilmShapeButton(QWidget* parent, const QString& defaultFile, double frameInset);
    virtual EditorFilmShapeListPopup* createPopup() = 0;

    QString m_filePath;

private:
    void showThumbnail(const QString& path);
    void setLoading(bool loading);

    QImage m_thumbnail;
    bool m_loading = false;
    quint64 m_loadGeneration = 0;
    // The work area of the page whose busy ring shows while a picture decodes. A button closed
    // meanwhile leaves the ring to the page's next task: its window may be going too.
    QPointer<EditorArea> m_waitingArea;
    bool m_livePreview = false;
    double m_frameInset = 0;
};
