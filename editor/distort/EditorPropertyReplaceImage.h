#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Replace Image" page.
class EditorPropertyReplaceImage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyReplaceImage(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyReplaceImage() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
