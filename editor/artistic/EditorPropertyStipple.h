#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Stipple" page.
class EditorPropertyStipple : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyStipple(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyStipple() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
