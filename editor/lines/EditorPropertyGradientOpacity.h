#pragma once

#include "editor/pageparts/EditorGradientRampPage.h"

class EditorPointSelectFrame;

// The "GradientOpacity" page: the photo fades out along an opacity ramp laid out linear,
// radial, angular or reflected around a centre point, times an overall opacity.
class EditorPropertyGradientOpacity : public EditorGradientRampPage {
    Q_OBJECT
public:
    explicit EditorPropertyGradientOpacity(EditorArea* area, QWidget* parent = nullptr);

    void loadActionProperty() override;

    EditorPointSelectFrame* pointFrame() const { return m_point; }

    // A stored angle in whole degrees, brought into -180..180 by whole turns.
    static int wrappedAngle(const QVariant& value);
};
