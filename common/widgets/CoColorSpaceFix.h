#pragma once

#include <QObject>

class QWidget;

// Application-wide per-window colour-space hook. Linux desktops need no per-window fix,
// so attaching does nothing; the hook stays so every window registers in one place.
class CoColorSpaceFix : public QObject {
public:
    static CoColorSpaceFix* instance();

    void attach(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CoColorSpaceFix(QObject* parent);
};
