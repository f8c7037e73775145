#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

// The macros submenu of the action set: the saved macros of the macro folder, a macro chosen
// from that folder, the folder itself and the help page. A macro plays on the submenu's files
// through the batch runner's resize dialog in its macro role.
class MacrosHelper : public QObject {
    Q_OBJECT
public:
    explicit MacrosHelper(QWidget* parent);

    void buildMenu(const QStringList& files, QMenu* menu);
    // Saved macro files of the macro folder, by name.
    static QStringList macroFiles();
    // Plays one macro file of the macro folder on the files; false when nothing was started.
    bool play(const QStringList& files, const QString& macroPath);

signals:
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void started();
    void finished();

public slots:
    void onTriggered();
    void onOpenTriggered();
    void onHelpTriggered();
    void onFolderTriggered();
};
