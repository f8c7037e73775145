#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Selective Color" page.
class EditorPropertySelectiveColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySelectiveColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySelectiveColor() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
