#pragma once

#include <QtGlobal>

#include <atomic>

namespace IMG {

// What stops a decode from inside its decoder once it has begun: the request's cancel (the listing
// leaving a folder, the viewer moving on, a page closing), installed for the decoding thread by a
// Scope, and the reason a decoder gave when it stopped on a ceiling of its own progress. Every
// decoder road polls cancelled() where it checks its progress, and calls stop() with a text key
// when it gives up, so the reader reports why.
class DecodeControl {
public:
    // Installs a cancel flag for the decodes that run on this thread while it lives (nested scopes
    // restore the outer flag); a null flag means none. The stop reason is cleared on entry.
    class Scope {
    public:
        explicit Scope(const std::atomic<bool>* cancel);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const std::atomic<bool>* m_previous;
    };

    // Whether the request decoding on this thread has been cancelled.
    static bool cancelled();
    // The cancel flag installed for this thread, or nullptr: a decoder that works on threads of
    // its own polls it there while the decode (and so the Scope) lasts.
    static const std::atomic<bool>* cancelFlag();
    // Records why the decode on this thread stopped: "image/toocostly" for a ceiling of its
    // progress, "image/cancelled" for a cancel. The first reason given is kept.
    static void stop(const char* key);
    // The reason given since the last clear, or nullptr.
    static const char* stopReason();
    // Clears the stop reason and the figures.
    static void clearStop();

    // What a refusal on this thread measured, for the words that tell a user why: the coded
    // bytes the file holds for its picture against the least its stated size needs, and the
    // work a JPEG's scans ask (as far as it was counted) against that of the dearest scan script
    // real encoders write for its stated size and layout (jpegStatedWork), noted only past its
    // allowance. Zero where not measured.
    struct Figures {
        quint64 dataBytes = 0;
        quint64 leastBytes = 0;
        quint64 work = 0;
        quint64 statedWork = 0;
    };
    static void noteData(quint64 held, quint64 least);
    static void noteWork(quint64 work, quint64 statedWork);
    static Figures figures();
};

} // namespace IMG
