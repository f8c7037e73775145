// Runs one fuzz target's function over every file of the folders given, without libFuzzer, so
// the kept inputs replay in the ordinary test build: fuzz_replay <target> <folder>... A missing
// folder is skipped.
#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstring>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};
// The last entry must have a null name: the lookup in main keeps no count and stops only there.
extern const FuzzTarget fuzzTargets[];

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    const FuzzTarget* target = fuzzTargets;
    // With no target given, the argc test keeps strcmp from a null argv[1] and the walk runs on to
    // the end entry.
    while (target->name && (argc < 2 || strcmp(target->name, argv[1]) != 0))
        ++target;
    if (!target->name) {
        fprintf(stderr, "usage: fuzz_replay <target> <folder>...\n");
        return 2;
    }
    // Comes before any target runs, because useSqlitePool decides once, on its first call, whether
    // to install the pool.
    Fuzz::setReplaying(true);
    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        const QString dir = QFile::decodeName(argv[i]);
        if (!QDir(dir).exists())
            continue;
        QStringList files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // QDirIterator promises no order; sorting replays a folder's files in the same sequence
        // each time.
        files.sort();
        for (const QString& path : qAsConst(files)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray content = file.readAll();
            // Printed before the run, so if the target aborts, the last replay line names the
            // input.
            fprintf(stderr, "replay %s\n", qPrintable(path));
            target->run(reinterpret_cast<const uint8_t*>(content.constData()), size_t(content.size()));
            ++replayed;
        }
    }
    fprintf(stderr, "replayed %d inputs\n", replayed);
    return 0;
}
