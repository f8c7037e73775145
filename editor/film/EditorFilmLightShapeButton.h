#pragma once

#include "common/widgets/CoAbstractButton.h"

#include <QImage>
#include <QString>

// Shows the lamp a light preset's "lightshape" control has chosen; a click opens the grid of
// light shapes under the button. The chosen file stands for the IES file of the same name.
class EditorFilmLightShapeButton : public CoAbstractButton {
    Q_OBJECT
public:
    explicit EditorFilmLightShapeButton(QWidget* parent = nullptr);

    // ":/res/filter/lightshape", resolved for the current resource folder.
    static QString shapeRoot();

    QString filePath() const { return m_filePath; }
    // Shows a stored or default shape; emits nothing.
    void setFilePath(const QString& path);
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
