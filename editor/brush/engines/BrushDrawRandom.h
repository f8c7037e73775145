#pragma once

#include <QObject>

// A reproducible random source: a position in one process-wide table of 10,000 values
// 0..32767, so a stroke replayed from the same index lands exactly where it landed before.
class BrushDrawRandom : public QObject {
    Q_OBJECT
public:
    static constexpr int kTableSize = 10000;

    explicit BrushDrawRandom(QObject* parent = nullptr);

    // Fills the shared table once per process; later calls return at once.
    static void buildTable();
    static const int* table();

    int next();
    void reset() { m_index = 0; }
    int index() const { return m_index; }

private:
    int m_index = 0;
};
