#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>

// Product name, version, build time, the maker's links and the application log, which a
// small viewer shows and copies to the clipboard.
class AboutDialog : public CoDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString titleText();
    // The build time as UTC text ("yyyy-MM-dd hh:mm:ss UTC") from the compiler's date and time.
    static QString buildTimeText(const QString& compilerDate, const QString& compilerTime);

public slots:
    void onShowLogs();
    void onCopyToClipboard();
};
