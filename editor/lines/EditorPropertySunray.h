#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Sunrays" page.
class EditorPropertySunray : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySunray(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySunray() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
