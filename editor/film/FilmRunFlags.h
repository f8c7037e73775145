#pragma once

// What the next run of a film page has to redo, as the page's own bits. Marks made while a run
// is out wait for its end; a mark made while idle drops what was waiting.
class FilmRunFlags {
public:
    void mark(int bits, bool busy)
    {
        if (busy) {
            m_waiting |= bits;
        } else {
            m_next |= bits;
            m_waiting = 0;
        }
    }
    bool has(int bits) const { return (m_next & bits) != 0; }
    // The run has ended: the marks made meanwhile are what the next one redoes.
    void runFinished()
    {
        m_next = m_waiting;
        m_waiting = 0;
    }

private:
    int m_next = 0;
    int m_waiting = 0;
};
