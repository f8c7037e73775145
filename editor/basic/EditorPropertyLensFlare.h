#pragma once

#include "editor/pageparts/EditorPropertyFlarePage.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

class CoImageListWidget;

// The "Lens Flares" page: a flare picked from the list of ".len" descriptions, placed with a
// centre and a header point on the photo, with brightness, scale, angle, aspect ratio, edge
// glare, an optional tint and the description's own controls. Each newly picked flare gets a
// new seed; picking the same one again keeps its random layout.
class EditorPropertyLensFlare : public EditorPropertyFlarePage {
    Q_OBJECT
public:
    explicit EditorPropertyLensFlare(EditorArea* area, QWidget* parent = nullptr);

    QImage resultImage() const { return result(); }
    CoImageListWidget* flareList() const { return presetListWidget(); }

protected:
    QString activePresetPath() const override;
    void rebuildControls() override;
    QVariantMap presetControlValues() const override;
};
