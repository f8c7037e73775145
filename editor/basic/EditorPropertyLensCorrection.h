#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Lens Correction" page.
class EditorPropertyLensCorrection : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLensCorrection(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLensCorrection() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
