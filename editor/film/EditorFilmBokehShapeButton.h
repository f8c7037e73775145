#pragma once

#include "common/widgets/CoAbstractButton.h"

#include <QImage>
#include <QString>
#include <QStringList>

// Shows the bokeh shape chosen for the light disks; a click opens the grid of shapes under the
// button. A shape is a set of four pictures: the one listed and three companions the bokeh
// preset draws at other sizes and blurs.
class EditorFilmBokehShapeButton : public CoAbstractButton {
    Q_OBJECT
public:
    explicit EditorFilmBokehShapeButton(QWidget* parent = nullptr);

    // ":/res/filter/bshape", resolved for the current resource folder.
    static QString shapeRoot();

    QString filePath() const { return m_filePath; }
    // Shows a stored or default shape; emits nothing.
    void setFilePath(const QString& path);
    // The chosen file, then its companions "-001", "-002" and "-003": "bshape_t-001-circle.png"
    // gives bshape-001-circle-001.png and so on, in the same folder.
    QStringList shapeSet() const;
    QImage thumbnail() const { return m_thumbnail; }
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

private:
    QString m_filePath;
    QImage m_thumbnail;
    bool m_livePreview = false;
};
