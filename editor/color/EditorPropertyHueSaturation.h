#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Hue/Saturation" page.
class EditorPropertyHueSaturation : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHueSaturation(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHueSaturation() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
