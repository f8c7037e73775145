#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Glass Tiles" page.
class EditorPropertyGlassTile : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGlassTile(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGlassTile() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
