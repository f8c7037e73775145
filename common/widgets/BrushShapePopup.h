#pragma once

#include "common/widgets/CoPopup.h"

class CoImageListWidget;
class CoSliderBox;
class QDialogButtonBox;

// Chooses a brush tip shape and its rotation. The choice is reported once, when the popup
// closes: the current pair on OK (or a click outside), nothing on cancel.
class BrushShapePopup : public CoPopup {
    Q_OBJECT
public:
    explicit BrushShapePopup(QWidget* parent = nullptr);

    void loadShapes();
    void setShape(const QString& shape, int angle);
    // On: every change is reported at once as well.
    void setTracking(bool on) { m_tracking = on; }
    bool hasTracking() const { return m_tracking; }

    QString currentShape() const { return m_currentShape; }
    int currentAngle() const { return m_currentAngle; }
    CoImageListWidget* shapeList() const { return m_shapeList; }
    CoSliderBox* rotationBox() const { return m_rotationBox; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

    static QStringList shapes();

signals:
    void shapeChanged(QString shape, int angle);

private slots:
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onSliderChanged(double value);

private:
    CoImageListWidget* m_shapeList = nullptr;
    CoSliderBox* m_rotationBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_tracking = false;
    QString m_currentShape;
    int m_currentAngle = 0;
    QString m_initialShape;
    int m_initialAngle = 0;
};
