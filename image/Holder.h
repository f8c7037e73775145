#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>

namespace IMG {

// Keeps a copy of the latest image another object publishes, so a component that does not
// know the publisher can read it whenever it needs it.
class Holder : public QObject {
    Q_OBJECT
public:
    explicit Holder(QObject* parent = nullptr);

    virtual QImage image() const;
    virtual QRectF imageRect() const;

signals:
    void imageChanged();

public slots:
    virtual void setImage(QImage image);

private:
    QImage m_image;
};

} // namespace IMG
