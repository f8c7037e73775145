#pragma once

#include "common/widgets/CoImageListItem.h"
#include "editor/pageparts/EditorPropertyFlarePage.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

class CoImageListWidget;

// The "Light Leak" page: a light picked from the test ".len" presets, placed with a centre and
// a header point on the photo, with brightness, scale, angle, aspect ratio, edge glare, an
// optional tint and the preset's own controls. Each newly picked light gets a new seed.
class EditorPropertyLightleak : public EditorPropertyFlarePage {
    Q_OBJECT
public:
    explicit EditorPropertyLightleak(EditorArea* area, QWidget* parent = nullptr);

    QImage resultImage() const { return result().copy(); }

    // The presets of folder by name prefix, titled from their file names.
    static void scanPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* hash);
    QVariantMap controlValues() const;

    CoImageListWidget* presetList() const { return presetListWidget(); }

protected:
    QString activePresetPath() const override;
    void rebuildControls() override;
    QVariantMap presetControlValues() const override { return controlValues(); }

private:
    static Setup lightleakSetup();
    static QList<CoImageListCategory> loadPresets();
};
