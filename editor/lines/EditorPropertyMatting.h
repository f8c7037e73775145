#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Matting" page.
class EditorPropertyMatting : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMatting(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMatting() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
