#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared set-up of the fuzz targets, in the libFuzzer build and in the replay driver alike.
namespace Fuzz {

// One offscreen GUI application for the process (pictures, fonts and SVG need it), Qt's
// messages silenced, HOME and the XDG folders moved into a private temporary folder.
void init();

// The input as bytes (no copy).
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
}

// Writes the bytes to <private folder>/<name> (replacing what was there) and returns the path.
QString writeFile(const QString& name, const QByteArray& content);

// The same at a path of its own (a store's file in the data folder); false when not written whole.
bool writeFileAt(const QString& path, const QByteArray& content);

// Removes a store's file, its journals and the copy a damaged one was moved aside to, so that
// the next input finds none of them: plain calls, as in writeFileAt.
void removeStoreFiles(const QString& path);

// The private temporary folder of this process.
QString folder();

// True in the replay driver, which runs each kept input as it was found: targets that keep
// state from one run to the next for speed start afresh for every input there.
bool replaying();
void setReplaying(bool on);

// A widget the program keeps and shows one thing after another on (a filter's page, an object
// kind's frame). Making one costs more than showing a run's input on it, so it serves
// kKeptWidgetRuns runs, or the number a target gives (one when replaying), then goes, as when
// its owner closes.
constexpr int kKeptWidgetRuns = 128;

template <typename Widget, int Runs = kKeptWidgetRuns>
struct KeptWidget {
    Widget* widget = nullptr;
    int runs = 0;

    // The kept widget, made by make() when there is none (null when make() gives none).
    template <typename Make>
    Widget* get(Make make)
    {
        if (!widget)
            widget = make();
        return widget;
    }
    // Counts a run: true when it was the widget's last, which drop() then deletes.
    bool lastRun() { return ++runs >= (replaying() ? 1 : Runs); }
    void drop()
    {
        delete widget;
        widget = nullptr;
        runs = 0;
    }
};

// Splits off the first byte of the input as a selector (0 when the input is empty).
inline uint8_t takeByte(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return 0;
    const uint8_t b = *data;
    ++data;
    --size;
    return b;
}

} // namespace Fuzz
