#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Mosaic" page.
class EditorPropertyMosaic : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMosaic(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMosaic() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
