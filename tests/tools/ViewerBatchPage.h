#pragma once
// A viewer page for the tests of the viewer's commands on the batch runner.
#include "browser/viewer/ViewerActionHandler.h"

#include <QList>
#include <QString>
#include <QWidget>

// Its selection is files; it flags nothing and handles no action itself.
class ViewerBatchPage : public QWidget, public ViewerActionHandler {
public:
    QList<QString> files;
    QList<QString> selectedFiles() override { return files; }
    int flaggedCount(int) override { return 0; }
    QList<QString> flaggedFiles(int) override { return {}; }
    bool handleAction(int) override { return false; }
};
