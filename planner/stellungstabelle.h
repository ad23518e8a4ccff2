// A table of explored search states with a fixed memory budget. For each state it keeps a lower
// bound of the coupling operations that any completion from that state still costs. Forgetting
// an entry costs only time; the key is compared whole, so a hash collision never matches.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// The key of a search level in the table: the counts and roles that decide what the level does,
// as the header word, the wagons left in the first group of each source, and the needs at the
// destinations' deciding slots. A deciding slot is the last of its type letter, so a destination
// has at most 26.
inline constexpr std::size_t MaxSchluesselworte = 3 + 2 * 26;
struct TSchluessel {
    // For a key that its maker fills up to the table's key words itself: no zeroing of the rest.
    struct TUngefuellt {};

    TSchluessel() : Worte{} {}
    explicit TSchluessel(TUngefuellt) {}

    std::array<std::uint32_t, MaxSchluesselworte> Worte;

    std::uint64_t Hash() const { return Hash(Rumpfsumme(MaxSchluesselworte)); }
    // The hash in two parts: states that differ only in word 0 share the sum over the rest.
    // Words from Genutzt on must be 0; they add nothing, so a search that fills fewer words
    // hashes only those.
    std::uint64_t Rumpfsumme(std::size_t Genutzt) const;
    std::uint64_t Hash(std::uint64_t Rumpf) const;
    friend bool operator==(const TSchluessel&, const TSchluessel&) = default;
};

class TStellungstabelle {
public:
    // Keys of up to Worte words (the rest of a key is 0), within Bytes. Entries take only those
    // words, so short keys fit more of them.
    TStellungstabelle(std::size_t Worte, std::size_t Bytes);
    // A table that the threads of one run share: every thread may look up and store at once.
    // Its entries are never emptied; it lives for one run.
    struct TGeteilt {};
    TStellungstabelle(std::size_t Worte, std::size_t Bytes, TGeteilt);
    // The entries that one thread has added to a shared table, which takes them into its own
    // count in batches, so that the threads seldom write one shared word. Whoever searches keeps
    // one for each use of a shared table and begins it afresh with each, so that one thread
    // alone stores and grows the same way in every run; a table of one thread counts itself.
    class TNeueEintraege {
        friend class TStellungstabelle;
        std::size_t Anzahl = 0;
    };
    ~TStellungstabelle();
    TStellungstabelle(const TStellungstabelle&) = delete;
    TStellungstabelle& operator=(const TStellungstabelle&) = delete;

    // Forgets every entry, in constant time (a shared table: in the time to clear what it used),
    // and starts again from the smallest size.
    void Leeren();
    std::size_t Schluesselworte() const { return Fachspeicher.Breite; }
    // The bound stored for Schluessel, if any.
    std::optional<std::uint32_t> Schranke(const TSchluessel& Schluessel, std::uint64_t Hash) const;
    // Raises the bound for Schluessel. Arbeit (search steps spent on it) decides what is replaced;
    // Neue counts the storing thread's new entries in a shared table.
    void Speichere(const TSchluessel& Schluessel, std::uint64_t Hash, std::uint32_t Schranke,
                   std::uint64_t Arbeit, TNeueEintraege& Neue);
    // Entries currently in use, for tests.
    std::size_t Belegt() const {
        return VieleFaeden ? VieleFaeden->Belegt.load() : EinFaden.Eintraege;
    }
    // For tests: empties the table as often as it takes to make Bis its generation, at once.
    // Bis must lie above the present generation; a shared table has none.
    void LeereBis(std::uint32_t Bis);

private:
    // The slot layout that both modes share: Faecher slots of four places, each place its
    // version or generation, the bound, the work, then the key's words in use.
    struct TFaecher {
        std::size_t Breite;
        std::size_t MaxFaecher;
        struct TFreigabe {
            std::size_t Bytes;
            void operator()(std::uint32_t* p) const;
        };
        std::unique_ptr<std::uint32_t, TFreigabe> Speicher;
        std::size_t Platzworte() const { return 3 + Breite; }
        std::uint32_t* Fach(std::size_t i) const;
        template <typename TPaar> void JedesPlatzpaar(std::size_t Alt, TPaar&& Paar) const {
            JedesPlatzpaar(Alt, 0, Alt, Paar);
        }
        // The same for the old slots from Von to Bis - 1.
        template <typename TPaar>
        void JedesPlatzpaar(std::size_t Alt, std::size_t Von, std::size_t Bis, TPaar&& Paar) const;
    };
    // A table of one thread: generations tell live entries from those of an earlier run.
    struct TEinFaden {
        std::size_t Faecher; // in use in this run: a power of two, grown as entries arrive
        std::size_t Eintraege = 0;
        std::uint32_t Generation = 1;
        // Inlined into the table's own lookup, which every level calls.
        [[gnu::always_inline]] inline std::optional<std::uint32_t>
        Schranke(const TFaecher& f, const TSchluessel& Schluessel, std::uint64_t Hash) const;
        void Speichere(const TFaecher& f, const TSchluessel& Schluessel, std::uint64_t Hash,
                       std::uint32_t Schranke, std::uint32_t Aufwand);
        bool Gleich(const TFaecher& f, const std::uint32_t* Platz,
                    const TSchluessel& Schluessel) const;
        void Wachse(const TFaecher& f);
        void Leeren(const TFaecher& f);
    };
    // A table that the threads of a run share: each place's first word is its version, 0 while
    // empty, odd while a thread writes it; readers that see it change read again or miss. The
    // slots in use grow one doubling at a time, in blocks that every thread which stores
    // meanwhile helps to move, while lookups go on with the old count: an entry in a slot its
    // hash no longer leads to is only missed.
    struct TVieleFaeden {
        // Zero from the start (atomics are value-initialised); no member initialisers, so that
        // the type is default-constructible inside the optional below.
        std::atomic<std::size_t> Faecher;
        std::atomic<std::size_t> Belegt;
        std::atomic<bool> Waechst;
        // While the slots double: the doubling's number and the old count of slots (0 at other
        // times), the doubling's number and the next block of old slots to move, and the blocks
        // moved. A thread that comes late takes a block only of the doubling it saw.
        std::atomic<std::uint64_t> Wachsen;
        std::atomic<std::uint64_t> NaechsterBlock;
        std::atomic<std::size_t> FertigeBloecke;
        std::uint32_t Verdopplungen; // by the thread that starts one (Waechst)
        std::optional<std::uint32_t> Schranke(const TFaecher& f, const TSchluessel& Schluessel,
                                              std::uint64_t Hash) const;
        void Speichere(const TFaecher& f, const TSchluessel& Schluessel, std::uint64_t Hash,
                       std::uint32_t Schranke, std::uint32_t Aufwand, TNeueEintraege& Neue);
        void Wachse(const TFaecher& f);
        void HilfWachsen(const TFaecher& f, std::uint64_t Auftrag);
        void Leeren(const TFaecher& f);
    };

    TFaecher Fachspeicher;
    TEinFaden EinFaden;
    // Set for a shared table only, which then never touches EinFaden.
    std::optional<TVieleFaeden> VieleFaeden;
};
