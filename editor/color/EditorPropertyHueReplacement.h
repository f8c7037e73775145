#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Replace Color" page.
class EditorPropertyHueReplacement : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHueReplacement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHueReplacement() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
