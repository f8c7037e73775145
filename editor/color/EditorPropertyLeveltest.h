#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Level Test" page.
class EditorPropertyLeveltest : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLeveltest(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLeveltest() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
