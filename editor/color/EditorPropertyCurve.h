#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Curves" page.
class EditorPropertyCurve : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCurve(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCurve() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
