#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Edges" page.
class EditorPropertyEdge : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyEdge(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyEdge() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
