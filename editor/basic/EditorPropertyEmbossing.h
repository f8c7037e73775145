#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Emboss" page.
class EditorPropertyEmbossing : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyEmbossing(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyEmbossing() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
