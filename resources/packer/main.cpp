// dmx_packer: turns a binary resource image (rcc -binary) into the bundle "resource.rsc".
// Usage: dmx_packer <input.rcc> <output.rsc> [pass phrase]
#include "common/shell/BundleCipher.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

// Reads the whole image, enciphers it and writes the bundle; exits with 2 for wrong usage, 1 for a
// failed step and 0 once the output is committed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so 3 means the default pass phrase and 4 an explicit
    // one.
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: dmx_packer <input.rcc> <output.rsc> [pass phrase]\n");
        return 2;
    }
    QFile input(args.at(1));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dmx_packer: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QByteArray image = input.readAll();
    // Binary rcc output begins with these four bytes; an empty or other file stops here, before
    // any output is opened.
    if (!image.startsWith("qres")) {
        std::fprintf(stderr, "dmx_packer: %s is not a binary resource image\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString phrase = args.size() == 4 ? args.at(3) : BundleCipher::defaultPassPhrase();
    QString error;
    const QByteArray bundle = BundleCipher::encipher(image, phrase, &error);
    if (bundle.isEmpty()) {
        std::fprintf(stderr, "dmx_packer: %s\n", qPrintable(error));
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a short write
    // leaves an existing bundle as it was.
    QSaveFile output(args.at(2));
    if (!output.open(QIODevice::WriteOnly) || output.write(bundle) != bundle.size() || !output.commit()) {
        std::fprintf(stderr, "dmx_packer: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
