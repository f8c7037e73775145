#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Dither" page.
class EditorPropertyDither : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDither(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDither() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
