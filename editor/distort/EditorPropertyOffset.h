#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Offset" page.
class EditorPropertyOffset : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyOffset(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyOffset() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
