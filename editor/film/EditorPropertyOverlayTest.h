#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Overlay Test" page.
class EditorPropertyOverlayTest : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyOverlayTest(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyOverlayTest() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
