#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Lines" page.
class EditorPropertyLines : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLines(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLines() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
