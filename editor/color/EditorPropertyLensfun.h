#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Lens Profile Correction" page.
class EditorPropertyLensfun : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLensfun(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLensfun() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
