#pragma once

#include "common/pickers/CoGradientData.h"
#include "common/widgets/CoAbstractButton.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;
class QFrame;
class CoPopup;

// Chooses a duo-tone curve preset (an ".acv" file of a folder). The face shows the chosen
// preset as white to black through the curve; a click opens a grid of every preset drawn the
// same way. With hover preview on, the preset under the pointer is reported at once and the
// chosen one again when the pointer leaves or the popup is cancelled.
class CoGradientCurveButton : public CoAbstractButton {
    Q_OBJECT
public:
    // An empty folder means the default presets, ":/res/object/gradient".
    explicit CoGradientCurveButton(QWidget* parent = nullptr, const QString& folder = QString());
    ~CoGradientCurveButton() override;

    void setHoverPreview(bool on);
    bool hoverPreview() const;
    // Selects the first preset with this path, or the first preset; emits nothing.
    void setPath(const QString& path);
    QString path() const;
    QStringList presetPaths() const;
    int selectedIndex() const;
    // The grid popup while it is open.
    CoPopup* popup() const;

    static QPixmap renderCurvePreview(CoGradientData data, const QSize& size, qreal devicePixelRatio);

signals:
    void changed(QString path);

public slots:
    void onButtonClicked();
    void onCurveButtonClicked(QAbstractButton* button);
    void onRejected();

protected:
    void drawContent(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitChanged();
    void previewIndex(int index);

    struct Private;
    std::unique_ptr<Private> d;
};
