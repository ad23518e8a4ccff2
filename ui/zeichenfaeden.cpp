#include "ui/zeichenfaeden.h"

#include <QDebug>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace {

// Enough for the fills of one window; more would only take threads from the runs.
constexpr int MaxZeichenfaeden = 4;
constexpr int StartFristMs = 5000;

} // namespace

int ZeichenfaedenStarten() {
    QThreadPool* Pool = QThreadPool::globalInstance();
    const int Anzahl = std::clamp(Pool->maxThreadCount(), 1, MaxZeichenfaeden);
    Pool->setMaxThreadCount(Anzahl);
    Pool->setExpiryTimeout(-1);
    // Each task waits until all have begun, so that each has a thread of its own. Shared, as a
    // thread that starts late must not find them gone.
    const auto Begonnen = std::make_shared<QSemaphore>();
    const auto Weiter = std::make_shared<QSemaphore>();
    for (int i = 0; i < Anzahl; ++i) {
        Pool->start([Begonnen, Weiter] {
            Begonnen->release();
            Weiter->acquire();
        });
    }
    int Laufen = 0;
    while (Laufen < Anzahl && Begonnen->tryAcquire(1, Laufen == 0 ? StartFristMs : 200)) {
        ++Laufen;
    }
    Weiter->release(Anzahl);
    if (Laufen < Anzahl) {
        qWarning("Nur %d von %d Zeichenthreads konnten starten.", Laufen, Anzahl);
    }
    return Laufen;
}
