#include "planner/fadenpool.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct TFaden {
    std::thread Thread;
    std::mutex M;
    std::condition_variable Bereit;
    std::function<void()> Auftrag;
};

} // namespace

struct TFadenpool::TInnen {
    // The process whose threads these are.
    pid_t Prozess = getpid();
    std::mutex M;
    bool Ende = false;
    std::vector<std::unique_ptr<TFaden>> Alle;
    std::vector<TFaden*> Frei;

    bool Beendet() {
        const std::lock_guard Sperre(M);
        return Ende;
    }

    void Arbeite(TFaden* f) {
        for (;;) {
            std::function<void()> Auftrag;
            {
                std::unique_lock Sperre(f->M);
                f->Bereit.wait(Sperre, [&] { return f->Auftrag || Beendet(); });
                if (!f->Auftrag) {
                    return;
                }
                Auftrag = std::move(f->Auftrag);
                f->Auftrag = nullptr;
            }
            Auftrag();
            const std::lock_guard Sperre(M);
            if (Ende) {
                return;
            }
            Frei.push_back(f);
        }
    }
};

// A process forked from the one that started the threads (the benchmark measures in child
// processes) has none of them, and a lock one of them held at the fork stays taken there. The
// child therefore never touches the inherited part: it is left as it is, never joined nor freed.
void TFadenpool::VergissGeerbte() {
    if (Innen->Prozess != getpid()) {
        static_cast<void>(Innen.release());
        Innen = std::make_unique<TInnen>();
    }
}

TFadenpool::TFadenpool() : Innen(std::make_unique<TInnen>()) {}

TFadenpool::~TFadenpool() {
    VergissGeerbte();
    {
        const std::lock_guard Sperre(Innen->M);
        Innen->Ende = true;
    }
    for (const auto& f : Innen->Alle) {
        { const std::lock_guard Sperre(f->M); }
        f->Bereit.notify_all();
    }
    for (const auto& f : Innen->Alle) {
        f->Thread.join();
    }
}

void TFadenpool::Ausfuehren(std::function<void()> Auftrag) {
    VergissGeerbte();
    TInnen& I = *Innen;
    TFaden* f = nullptr;
    {
        const std::lock_guard Sperre(I.M);
        if (I.Frei.empty()) {
            I.Alle.push_back(std::make_unique<TFaden>());
            f = I.Alle.back().get();
            f->Auftrag = std::move(Auftrag);
            try {
                f->Thread = std::thread(&TInnen::Arbeite, &I, f);
            } catch (...) {
                I.Alle.pop_back();
                throw;
            }
            return;
        }
        f = I.Frei.back();
        I.Frei.pop_back();
    }
    {
        const std::lock_guard Sperre(f->M);
        f->Auftrag = std::move(Auftrag);
    }
    f->Bereit.notify_one();
}

std::size_t TFadenpool::Threads() const {
    if (Innen->Prozess != getpid()) {
        return 0;
    }
    const std::lock_guard Sperre(Innen->M);
    return Innen->Alle.size();
}
