#include "planner/fadenpool.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

class TFadenpool {
public:
    TFadenpool() { pthread_atfork(&VorGabel, &NachGabel, &ImKind); }
    ~TFadenpool() {
        {
            const std::lock_guard Sperre(M);
            Ende = true;
        }
        for (const auto& f : Alle) {
            { const std::lock_guard Sperre(f->M); }
            f->Bereit.notify_all();
        }
        for (const auto& f : Alle) {
            f->Thread.join();
        }
    }

    void Ausfuehren(std::function<void()> Auftrag) {
        TFaden* f = nullptr;
        {
            const std::lock_guard Sperre(M);
            if (Frei.empty()) {
                Alle.push_back(std::make_unique<TFaden>());
                f = Alle.back().get();
                f->Auftrag = std::move(Auftrag);
                f->Thread = std::thread(&TFadenpool::Arbeite, this, f);
                return;
            }
            f = Frei.back();
            Frei.pop_back();
        }
        {
            const std::lock_guard Sperre(f->M);
            f->Auftrag = std::move(Auftrag);
        }
        f->Bereit.notify_one();
    }

private:
    struct TFaden {
        std::thread Thread;
        std::mutex M;
        std::condition_variable Bereit;
        std::function<void()> Auftrag;
    };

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

    bool Beendet() {
        const std::lock_guard Sperre(M);
        return Ende;
    }

    // A process forked from this one (the benchmark measures in child processes) has none of
    // these threads: the child forgets them and starts its own. The pool's lock is held across
    // the fork, so that the child never inherits it taken by a thread it does not have.
    static void VorGabel();
    static void NachGabel();
    static void ImKind();

    std::mutex M;
    bool Ende = false;
    std::vector<std::unique_ptr<TFaden>> Alle;
    std::vector<TFaden*> Frei;
};

TFadenpool& Pool() {
    static TFadenpool p;
    return p;
}

void TFadenpool::VorGabel() {
    Pool().M.lock();
}

void TFadenpool::NachGabel() {
    Pool().M.unlock();
}

void TFadenpool::ImKind() {
    TFadenpool& p = Pool();
    // Never joined nor destroyed: their threads do not exist here.
    static auto* Verwaist = new std::vector<std::unique_ptr<TFaden>>;
    for (auto& f : p.Alle) {
        Verwaist->push_back(std::move(f));
    }
    p.Alle.clear();
    p.Frei.clear();
    p.M.unlock();
}

} // namespace

void AufFadenAusfuehren(std::function<void()> Auftrag) {
    Pool().Ausfuehren(std::move(Auftrag));
}
