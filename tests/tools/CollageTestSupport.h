#pragma once

#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"

#include <QDir>
#include <QFile>
#include <QString>

// Small ".cgt" fixtures for the collage tests.
namespace CollageTest {

// Two regions side by side with a movable border between them.
inline const char* twoRegions()
{
    return "size=100,80\n"
           "node=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\n"
           "node=50,0:move=1\nnode=50,80:move=1\n"
           "line=0,4,1:\nline=3,5,2:\nline=4,5:move=1\n"
           "region=0,4,5,3\nregion=4,1,2,5\n";
}

// A 2 x 2 grid whose two borders cross at a fixed node.
inline const char* grid2x2()
{
    return "size=100,80\n"
           "node=0,0:\nnode=50,0:move=1\nnode=100,0:\n"
           "node=0,40:move=1\nnode=50,40:\nnode=100,40:move=1\n"
           "node=0,80:\nnode=50,80:move=1\nnode=100,80:\n"
           "line=0,1,2:\nline=6,7,8:\nline=0,3,6:\nline=2,5,8:\n"
           "line=1,4,7:move=1\nline=3,4,5:move=1\n"
           "region=0,1,4,3\nregion=1,2,5,4\nregion=3,4,7,6\nregion=4,5,8,7\n";
}

// One rectangular region filling a w x h template.
inline QByteArray singleRegion(int w, int h)
{
    return QStringLiteral("size=%1,%2\nnode=0,0:\nnode=%1,0:\nnode=%1,%2:\nnode=0,%2:\nregion=0,1,2,3\n")
        .arg(w)
        .arg(h)
        .toUtf8();
}

inline QString writeFile(const QString& folder, const QString& name, const QByteArray& text)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(text);
    return path;
}

inline bool readText(CollageTemplate* t, const QString& folder, const QByteArray& text,
                     const QString& name = QStringLiteral("t.cgt"))
{
    return readCollageTemplate(t, writeFile(folder, name, text));
}

} // namespace CollageTest
