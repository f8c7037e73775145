#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// Base of the workers that MetaDataLoadDialog::startLoadWorker runs: reads one entry per file,
// reports whole percents as they change, and hands over the list when all files are read.
class MetaDataLoadWorker : public QObject {
    Q_OBJECT
signals:
    void progressChanged(int progress);
    void loadFinished(QVariantList list);

protected:
    template <class ReadOne>
    void loadEach(const QList<QString>& pathList, ReadOne readOne)
    {
        QVariantList list;
        int last = 0;
        const int n = pathList.size();
        for (int i = 0; i < n; ++i) {
            list.append(readOne(pathList.at(i)));
            const int progress = (i + 1) * 100 / n;
            if (progress != last) {
                last = progress;
                emit progressChanged(progress);
            }
        }
        emit loadFinished(list);
    }
};
