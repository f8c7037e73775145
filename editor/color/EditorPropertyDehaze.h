#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Dehaze" page.
class EditorPropertyDehaze : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDehaze(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDehaze() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
