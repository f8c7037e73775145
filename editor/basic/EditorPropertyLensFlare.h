#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Lens Flares" page.
class EditorPropertyLensFlare : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLensFlare(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLensFlare() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
