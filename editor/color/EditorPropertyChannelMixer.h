#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Channel Mixer" page.
class EditorPropertyChannelMixer : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyChannelMixer(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChannelMixer() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
