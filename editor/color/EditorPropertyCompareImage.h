#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Compare Images" page.
class EditorPropertyCompareImage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCompareImage(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCompareImage() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
