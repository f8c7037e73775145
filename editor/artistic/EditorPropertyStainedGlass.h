#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Stained Glass" page.
class EditorPropertyStainedGlass : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyStainedGlass(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyStainedGlass() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
