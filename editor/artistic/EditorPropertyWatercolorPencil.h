#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Watercolor Pencil" page.
class EditorPropertyWatercolorPencil : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyWatercolorPencil(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWatercolorPencil() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
