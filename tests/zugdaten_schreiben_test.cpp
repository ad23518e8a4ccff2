#include "trainfile/zugdaten_schreiben.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/speicherquelle.h"
#include "tests/hilfen.h"
#include "tests/tempordner.h"

namespace {

namespace fs = std::filesystem;

struct TTabellenStand {
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
};

// Slots from a station's count on are never looked at, so they take no part in the comparison.
::testing::AssertionResult GleicheAufgabe(const TTabellenStand& Erwartet,
                                          const TTabellenStand& Ist) {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        if (Ist.Anzahl[s] != Erwartet.Anzahl[s]) {
            return ::testing::AssertionFailure() << "station " << int(s) << ": " << Ist.Anzahl[s]
                                                 << " groups instead of " << Erwartet.Anzahl[s];
        }
        for (std::uint32_t g = 0; g < Erwartet.Anzahl[s]; ++g) {
            if (!(Ist.Tabelle[s][g] == Erwartet.Tabelle[s][g])) {
                return ::testing::AssertionFailure()
                       << "station " << int(s) << " slot " << g << ": " << Ist.Tabelle[s][g].Typ
                       << Ist.Tabelle[s][g].Anzahl << " instead of " << Erwartet.Tabelle[s][g].Typ
                       << Erwartet.Tabelle[s][g].Anzahl;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A table that every station's count must overwrite: more groups than any written block, other
// letters and counts.
TTabellenStand Vorbelegung() {
    TTabellenStand A;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        A.Anzahl[s] = MaxGruppen;
        for (auto& Gruppe : A.Tabelle[s]) {
            Gruppe = {'Q', 77};
        }
    }
    return A;
}

TTabellenStand Lies(std::string_view Daten) {
    TTabellenStand A = Vorbelegung();
    TSpeicherQuelle Quelle(Daten);
    LeseZugdaten(Quelle, A.Tabelle, A.Anzahl);
    return A;
}

std::array<std::string, 4> Texte(const TTabellenStand& A) {
    TAufgabe Aufgabe;
    Aufgabe.ZugTabelle = A.Tabelle;
    Aufgabe.GruppenAnzahl = A.Anzahl;
    return Zusammenfassungen(Aufgabe);
}

// Write, load, write: the same table, the same summaries and the same bytes.
void PruefeRundreise(const TTabellenStand& Vorlage) {
    const std::string Daten = SchreibeZugdaten(Vorlage.Tabelle, Vorlage.Anzahl);
    ASSERT_EQ(Daten, SchreibeZugdaten(Vorlage.Tabelle, Vorlage.Anzahl)) << "not repeatable";
    EXPECT_EQ(Daten.find('\x1a'), std::string::npos);
    const TTabellenStand Geladen = Lies(Daten);
    ASSERT_TRUE(GleicheAufgabe(Vorlage, Geladen));
    EXPECT_EQ(Texte(Geladen), Texte(Vorlage));
    EXPECT_EQ(SchreibeZugdaten(Geladen.Tabelle, Geladen.Anzahl), Daten);
    // What a save wrote, a save writes back: the first save into it asks nothing.
    EXPECT_EQ(Abweichung(Daten, true, Geladen.Tabelle, Geladen.Anzahl), "");
}

std::string LiesDatei(const fs::path& Pfad) {
    std::ifstream Datei(Pfad, std::ios::binary);
    std::stringstream Inhalt;
    Inhalt << Datei.rdbuf();
    return Inhalt.str();
}

class SchreibenTest : public TKernTest {};

// The file or folder behind an open descriptor, by the name the system gives it.
fs::path ImDeskriptor(int Fd) {
    return fs::read_symlink("/proc/self/fd/" + std::to_string(Fd));
}

// The written form of a table, and what it loads back as. An empty block ends at its
// terminator; the next header is still read.
TEST_F(SchreibenTest, TablesInTheWrittenForm) {
    const struct {
        const char* Name;
        std::array<const char*, 4> Stationen;
        std::string Daten;
        // the table loaded back: its group counts and summaries
        TGruppenAnzahl Anzahl;
        std::array<std::string, 4> Texte;
    } Faelle[] = {
        {"the example",
         {"A3 B2", "C4", "A3 C1", "B2 C3"},
         "Produdorf\r\nA\r\n3\r\nB\r\n2\r\n\r\n"
         "Herst\xe4llen\r\nC\r\n4\r\n\r\n"
         "Konsuweiler\r\nA\r\n3\r\nC\r\n1\r\n\r\n"
         "Verberau\r\nB\r\n2\r\nC\r\n3\r\n\r\n",
         {2, 1, 2, 2},
         {"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}},
        {"empty stations are empty blocks",
         {"", "", "", ""},
         "Produdorf\r\n\r\nHerst\xe4llen\r\n\r\nKonsuweiler\r\n\r\nVerberau\r\n\r\n",
         {0, 0, 0, 0},
         {"", "", "", ""}},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        TTabellenStand Vorlage;
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            SetzeStation(Vorlage.Tabelle, Vorlage.Anzahl, s, Fall.Stationen[s]);
        }
        const std::string Daten = SchreibeZugdaten(Vorlage.Tabelle, Vorlage.Anzahl);
        EXPECT_EQ(Daten, Fall.Daten);
        const TTabellenStand Geladen = Lies(Daten);
        EXPECT_EQ(Geladen.Anzahl, Fall.Anzahl);
        EXPECT_EQ(Texte(Geladen), Fall.Texte);
    }
}

// Generated tables: every station with every group count from 0 to the limit, all letters,
// duplicate letters, and the counts 0, 1, large ones and 4294967295.
std::vector<TTabellenStand> ErzeugteAufgaben() {
    std::vector<TTabellenStand> Aufgaben;
    std::mt19937_64 Zufall(11);
    const std::array<std::uint32_t, 6> Besondere = {0,           1,           2147483648u,
                                                    4294967294u, 4294967295u, 1000000};
    const auto Anzahl = [&] {
        return Zufall() % 3 == 0 ? static_cast<std::uint32_t>(Zufall())
                                 : Besondere[Zufall() % Besondere.size()];
    };
    for (TStation Station = 0; Station < StationenAnzahl; ++Station) {
        for (std::uint32_t n = 0; n <= MaxGruppen; ++n) {
            TTabellenStand A;
            for (TStation s = 0; s < StationenAnzahl; ++s) {
                A.Anzahl[s] =
                    s == Station ? n : static_cast<std::uint32_t>(Zufall() % (MaxGruppen + 1));
                for (std::uint32_t g = 0; g < A.Anzahl[s]; ++g) {
                    // Now and then the letter of the group before: a duplicate, the later wins.
                    const bool Doppelt = g > 0 && Zufall() % 4 == 0;
                    const char Typ = Doppelt ? A.Tabelle[s][g - 1].Typ
                                             : static_cast<char>('A' + (g * 7 + s * 5 + n) % 26);
                    A.Tabelle[s][g] = {Typ, Anzahl()};
                }
            }
            Aufgaben.push_back(A);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        TTabellenStand A;
        const std::uint32_t Typen = 1 + static_cast<std::uint32_t>(Zufall() % 26);
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            A.Anzahl[s] = static_cast<std::uint32_t>(Zufall() % (MaxGruppen + 1));
            for (std::uint32_t g = 0; g < A.Anzahl[s]; ++g) {
                A.Tabelle[s][g] = {static_cast<char>('A' + Zufall() % Typen), Anzahl()};
            }
            // Slots behind the count hold what an earlier load left there.
            for (std::size_t g = A.Anzahl[s]; g < MaxGruppen; ++g) {
                A.Tabelle[s][g] = {static_cast<char>(Zufall()), static_cast<std::uint32_t>(g)};
            }
        }
        Aufgaben.push_back(A);
    }
    return Aufgaben;
}

TEST_F(SchreibenTest, GeneratedTablesRoundTrip) {
    const std::vector<TTabellenStand> Aufgaben = ErzeugteAufgaben();
    // What the tables cover, so that a weaker generator shows here.
    std::array<bool, 26> Buchstaben{};
    std::array<bool, MaxGruppen + 1> Gruppenzahlen{};
    bool Null = false, Eins = false, Groesste = false, Doppelt = false;
    for (std::size_t i = 0; i < Aufgaben.size(); ++i) {
        SCOPED_TRACE("table " + std::to_string(i));
        const TTabellenStand& A = Aufgaben[i];
        PruefeRundreise(A);
        if (HasFatalFailure()) {
            return;
        }
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            Gruppenzahlen[A.Anzahl[s]] = true;
            for (std::uint32_t g = 0; g < A.Anzahl[s]; ++g) {
                Buchstaben[A.Tabelle[s][g].Typ - 'A'] = true;
                Null = Null || A.Tabelle[s][g].Anzahl == 0;
                Eins = Eins || A.Tabelle[s][g].Anzahl == 1;
                Groesste = Groesste || A.Tabelle[s][g].Anzahl == 4294967295u;
                Doppelt = Doppelt || (g > 0 && A.Tabelle[s][g].Typ == A.Tabelle[s][g - 1].Typ);
            }
        }
    }
    EXPECT_TRUE(std::all_of(Buchstaben.begin(), Buchstaben.end(), [](bool b) { return b; }));
    EXPECT_TRUE(std::all_of(Gruppenzahlen.begin(), Gruppenzahlen.end(), [](bool b) { return b; }));
    EXPECT_TRUE(Null && Eins && Groesste && Doppelt);
}

TEST_F(SchreibenTest, EveryCorpusFileThatLoadsRoundTrips) {
    int Geladen = 0;
    for (const auto& Eintrag : fs::directory_iterator(KORPUS)) {
        SCOPED_TRACE(Eintrag.path().filename().string());
        const std::string Inhalt = LiesDatei(Eintrag.path());
        // From the start state, as a first load after the program starts.
        TTabellenStand A;
        TSpeicherQuelle Quelle(Inhalt);
        try {
            LeseZugdaten(Quelle, A.Tabelle, A.Anzahl);
        } catch (const TEAFehler&) {
            continue;
        }
        ++Geladen;
        PruefeRundreise(A);
    }
    EXPECT_GE(Geladen, 5);
}

// What a save into a loaded file would not give back. The files the program ships and files in
// the forms that carry nothing pass; anything a load skips, another line end, another form of a
// line and text the load never reads are named, with the first line that differs.
TEST_F(SchreibenTest, WhatASaveWouldNotGiveBack) {
    const std::string Beispiel = LiesDatei(BEISPIELORDNER "/beispiel.txt");
    const std::string Gespeichert = SchreibeZugdaten(Lies(Beispiel).Tabelle, Lies(Beispiel).Anzahl);
    const auto Ersetzt = [](std::string Text, const std::string& Alt, const std::string& Neu) {
        return Text.replace(Text.find(Alt), Alt.size(), Neu);
    };
    std::string BeispielLF = Beispiel;
    std::erase(BeispielLF, '\r');
    const std::string Anders = "wird beim Speichern anders geschrieben";
    const struct {
        const char* Name;
        std::string Daten;
        std::string Grund; // empty: nothing is lost
        bool Ganz = true;
    } Faelle[] = {
        {"the shipped example", Beispiel, ""},
        {"the shipped ten groups", LiesDatei(BEISPIELORDNER "/zehn_gruppen.txt"), ""},
        {"as saved", Gespeichert, ""},
        {"empty lines at the end", Gespeichert + "\r\n\r\n", ""},
        {"no line end at the very end", Gespeichert.substr(0, Gespeichert.size() - 4), ""},
        {"two blocks, the others empty", "Produdorf\r\nA\r\n1\r\n\r\nHerst\xe4llen\r\n", ""},
        {"bare LF", BeispielLF,
         "Ab Zeile 1 enden die Zeilen wie unter Linux, gespeichert wird wie unter Windows; die "
         "Zugdaten bleiben dieselben"},
        {"mixed line ends", Ersetzt(Beispiel, "C\r\n4\r\n", "C\r\n4\n"),
         "Ab Zeile 9 enden die Zeilen wie unter Linux, gespeichert wird wie unter Windows; die "
         "Zugdaten bleiben dieselben"},
        {"text after the letter", Ersetzt(Beispiel, "B\r\n", "B Kesselwagen\r\n"),
         "Zeile 4 " + Anders},
        {"text after the count", Ersetzt(Beispiel, "3\r\nB", "3 Wagen\r\nB"), "Zeile 3 " + Anders},
        {"hexadecimal count", Ersetzt(Beispiel, "4\r\n-", "$4\r\n-"), "Zeile 9 " + Anders},
        {"empty line before a count", Ersetzt(Beispiel, "A\r\n3", "A\r\n\r\n3"),
         "Zeile 3 " + Anders},
        {"another header", Ersetzt(Beispiel, "Verberau", "Nach Verberau"), "Zeile 17 " + Anders},
        {"text in a terminator line", Ersetzt(Beispiel, "-\r\n", "- ende\r\n"),
         "Zeile 10 " + Anders},
        {"text after the fourth block", Gespeichert + "\r\nNotizen\r\n",
         "Ab Zeile 24 steht Text, den das Laden nicht liest"},
        {"an empty line too many, then blocks", Ersetzt(Beispiel, "-\r\n", "-\r\n\r\n"),
         "Ab Zeile 12 steht Text, den das Laden nicht liest"},
        {"Ctrl-Z after the data", Gespeichert + "\x1a",
         "Ab Zeile 23 steht Text, den das Laden nicht liest"},
        {"a note that loads as no group", "Einkaufsliste\r\n\r\nBrot\r\n-\r\nKaffee\r\n",
         OhneGruppenText},
        {"a file too large to keep whole", Gespeichert, "Die Datei ist größer als alle Zugdaten",
         false},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        const TTabellenStand A = Lies(Fall.Daten);
        EXPECT_EQ(Abweichung(Fall.Daten, Fall.Ganz, A.Tabelle, A.Anzahl), Fall.Grund);
    }
}

TEST_F(SchreibenTest, TablesNoLoadCanProduceAreRefused) {
    struct TFall {
        const char* Name;
        char Typ;
        std::uint32_t Anzahl;
    };
    const TFall Faelle[] = {
        {"small letter", 'a', 1},           {"byte before A", '@', 1},
        {"byte after Z", '[', 1},           {"NUL", '\0', 1},
        {"Windows-1252 letter", '\xc4', 1}, {"too many groups", 'A', MaxGruppen + 1},
    };
    for (const TFall& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        TTabellenStand A;
        A.Anzahl[2] = Fall.Anzahl;
        for (auto& Gruppe : A.Tabelle[2]) {
            Gruppe = {Fall.Typ, 3};
        }
        try {
            SchreibeZugdaten(A.Tabelle, A.Anzahl);
            ADD_FAILURE() << "written";
        } catch (const TEAFehler& Fehler) {
            EXPECT_EQ(Fehler.Code, FehlerUngueltigeTabelle);
            EXPECT_NE(std::string(Fehler.what()).find("Konsuweiler"), std::string::npos)
                << Fehler.what();
        }
    }
}

void SchreibeDatei(const fs::path& Pfad, const std::string& Inhalt) {
    std::ofstream(Pfad, std::ios::binary) << Inhalt;
}

std::vector<std::string> Eintraege(const fs::path& Ordner) {
    std::vector<std::string> Namen;
    for (const auto& Eintrag : fs::directory_iterator(Ordner)) {
        Namen.push_back(Eintrag.path().filename().string());
    }
    std::sort(Namen.begin(), Namen.end());
    return Namen;
}

std::size_t OffeneDateien() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

const std::string AlteDatei = "Produdorf\r\nZ\r\n1\r\n\r\n";

TTabellenStand Beispiel() {
    TTabellenStand A;
    SetzeStation(A.Tabelle, A.Anzahl, 0, "A3 B2");
    SetzeStation(A.Tabelle, A.Anzahl, 1, "C4");
    SetzeStation(A.Tabelle, A.Anzahl, 2, "A3 C1");
    SetzeStation(A.Tabelle, A.Anzahl, 3, "B2 C3");
    return A;
}

// What a save left: its error and the folder's state.
struct TBefund {
    int Code = 0; // 0: saved
    std::string Meldung;
    std::string Inhalt;             // of the target afterwards
    std::vector<std::string> Namen; // in the folder afterwards
};

TBefund Speichere(const fs::path& Ziel, TSpeicherSystem& System, const fs::path& Ordner) {
    TBefund Befund;
    const TTabellenStand A = Beispiel();
    try {
        SpeichereZugdaten(Ziel.string(), A.Tabelle, A.Anzahl, System);
    } catch (const TEAFehler& Fehler) {
        Befund.Code = Fehler.Code;
        Befund.Meldung = Fehler.what();
    }
    Befund.Inhalt = LiesDatei(Ziel);
    Befund.Namen = Eintraege(Ordner);
    return Befund;
}

TBefund Speichere(const fs::path& Ziel) {
    TSpeicherSystem System;
    return Speichere(Ziel, System, Ziel.parent_path());
}

// Runs Schritt in a forked child and returns its answer, which comes back through a pipe;
// nothing when there was no pipe or the child did not end by itself.
std::optional<std::string> AntwortDesKindes(const std::function<std::string()>& Schritt) {
    int Rohr[2];
    if (::pipe(Rohr) != 0) {
        return std::nullopt;
    }
    const pid_t Kind = ::fork();
    if (Kind == 0) {
        ::close(Rohr[0]);
        const std::string Antwort = Schritt();
        for (std::size_t i = 0; i < Antwort.size();) {
            const ssize_t n = ::write(Rohr[1], Antwort.data() + i, Antwort.size() - i);
            if (n <= 0) {
                break;
            }
            i += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(Rohr[1]);
    std::string Antwort;
    char Puffer[4096];
    for (ssize_t n; (n = ::read(Rohr[0], Puffer, sizeof Puffer)) > 0;) {
        Antwort.append(Puffer, static_cast<std::size_t>(n));
    }
    ::close(Rohr[0]);
    int Status = 0;
    ::waitpid(Kind, &Status, 0);
    if (!WIFEXITED(Status)) {
        return std::nullopt;
    }
    return Antwort;
}

// Runs Schritt in a child process, which may first change what it is allowed to do. An empty
// optional with Grund set: the child could not be set up.
std::optional<TBefund> ImKind(const std::function<std::string()>& Vorbereitung,
                              const std::function<TBefund()>& Schritt, std::string& Grund) {
    const std::optional<std::string> Kind = AntwortDesKindes([&] {
        const std::string Hindernis = Vorbereitung();
        if (!Hindernis.empty()) {
            return "-" + Hindernis;
        }
        const TBefund b = Schritt();
        std::string Antwort = "+" + std::to_string(b.Code) + '\n' + b.Meldung + '\n' +
                              std::to_string(b.Inhalt.size()) + '\n' + b.Inhalt;
        for (const auto& Name : b.Namen) {
            Antwort += Name + '\n';
        }
        return Antwort;
    });
    if (!Kind || Kind->empty()) {
        Grund = "the child process failed";
        return std::nullopt;
    }
    const std::string& Antwort = *Kind;
    if (Antwort[0] == '-') {
        Grund = Antwort.substr(1);
        return std::nullopt;
    }
    std::istringstream Eingabe(Antwort.substr(1));
    TBefund b;
    std::string Zeile;
    std::getline(Eingabe, Zeile);
    b.Code = std::stoi(Zeile);
    std::getline(Eingabe, b.Meldung);
    std::getline(Eingabe, Zeile);
    b.Inhalt.resize(std::stoul(Zeile));
    Eingabe.read(b.Inhalt.data(), static_cast<std::streamsize>(b.Inhalt.size()));
    while (std::getline(Eingabe, Zeile)) {
        b.Namen.push_back(Zeile);
    }
    return b;
}

std::string Fehlertext(const char* Was) {
    return std::string(Was) + ": " + std::strerror(errno);
}

// The child's own mount namespace, so that its mounts vanish with it; without root, in a user
// namespace of its own.
std::string EigeneMounts() {
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return Fehlertext("unshare");
        }
    } else {
        const uid_t Uid = ::geteuid();
        const gid_t Gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return Fehlertext("unshare");
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << Uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << Gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Fehlertext("mount --make-rprivate");
    }
    return "";
}

// Without the permission bits' effect on root, a user without rights: nobody.
std::string OhneRootrechte() {
    if (::geteuid() != 0) {
        return "";
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        return Fehlertext("setuid");
    }
    return "";
}

class SpeichernTest : public TKernTest {
protected:
    void SetUp() override {
        TKernTest::SetUp();
        Ordner = Temp.Pfad();
        // nobody must reach the folder for the tests that drop root's rights.
        fs::permissions(Ordner, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
        Ziel = Ordner / "zugdaten.txt";
    }
    // The old file intact byte for byte and nothing else in the folder.
    void ErwarteUnveraendert(const TBefund& b, int Code, const std::string& Meldung) {
        EXPECT_EQ(b.Code, Code);
        EXPECT_EQ(b.Meldung, Meldung);
        EXPECT_EQ(b.Inhalt, AlteDatei);
        EXPECT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"});
    }
    TTempOrdner Temp{"speichern"};
    fs::path Ordner;
    fs::path Ziel;
};

TEST_F(SpeichernTest, SavedFileLoadsBackAndPlansLikeTheExample) {
    const TBefund b = Speichere(Ziel);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    EXPECT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"});
    Aufgabe = LadeZugdaten(Ziel.string());
    EXPECT_EQ(Zusammenfassungen(),
              (std::array<std::string, 4>{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
    const auto Plaene = ZeichneAuf(BerechneKopplungen, Aufgabe);
    ASSERT_FALSE(Plaene.empty());
    EXPECT_EQ(Plaene.back().Anweisungen.back(), "Anzahl der Koppelvorgänge: 4");
}

TEST_F(SpeichernTest, ANewFileGetsTheUsualModeAReplacedOneKeepsItsMode) {
    const mode_t Vorher = ::umask(022);
    const TBefund Neu = Speichere(Ziel);
    ::umask(Vorher);
    ASSERT_EQ(Neu.Code, 0) << Neu.Meldung;
    EXPECT_EQ(fs::status(Ziel).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);

    SchreibeDatei(Ziel, AlteDatei);
    fs::permissions(Ziel, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const TBefund Ersetzt = Speichere(Ziel);
    ASSERT_EQ(Ersetzt.Code, 0) << Ersetzt.Meldung;
    EXPECT_EQ(Ersetzt.Inhalt, SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl));
    EXPECT_EQ(fs::status(Ziel).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Ersetzt.Namen, std::vector<std::string>{"zugdaten.txt"});
}

TEST_F(SpeichernTest, AReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    SchreibeDatei(Ziel, AlteDatei);
    ASSERT_EQ(::chown(Ziel.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Ziel.c_str(), 0640), 0);
    const TBefund b = Speichere(Ziel);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    struct stat Info {};
    ASSERT_EQ(::stat(Ziel.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_uid, 65534u);
    EXPECT_EQ(Info.st_gid, 65534u);
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
    EXPECT_EQ(b.Inhalt, SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl));
}

TEST_F(SpeichernTest, ThroughASymbolicLinkTheLinkStays) {
    fs::create_directories(Ordner / "echt");
    SchreibeDatei(Ordner / "echt" / "daten.txt", AlteDatei);
    fs::create_symlink("echt/daten.txt", Ziel);
    const TBefund b = Speichere(Ziel);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    EXPECT_TRUE(fs::is_symlink(Ziel));
    EXPECT_EQ(LiesDatei(Ordner / "echt" / "daten.txt"),
              SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl));
    EXPECT_EQ(Eintraege(Ordner / "echt"), std::vector<std::string>{"daten.txt"});
}

// A link that names no file yet: the file is created where it points, and the link stays; into
// a folder that does not exist the save fails and changes nothing.
TEST_F(SpeichernTest, ADanglingLinkStaysALinkAndItsFileIsCreated) {
    fs::create_directories(Ordner / "echt");
    const struct {
        const char* Name;
        std::string Verweis; // what the link at Ziel names
        fs::path Datei;      // the file the save must create, empty: the save fails
    } Faelle[] = {
        {"relative", "echt/neu.txt", Ordner / "echt" / "neu.txt"},
        {"absolute", (Ordner / "echt" / "absolut.txt").string(), Ordner / "echt" / "absolut.txt"},
        {"through a second link", "zwischen.txt", Ordner / "echt" / "ende.txt"},
        {"into a missing folder", "fehlt/neu.txt", {}},
    };
    fs::create_symlink("echt/ende.txt", Ordner / "zwischen.txt");
    const std::string Erwartet = SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl);
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        fs::remove(Ziel);
        fs::create_symlink(Fall.Verweis, Ziel);
        const TBefund b = Speichere(Ziel);
        EXPECT_TRUE(fs::is_symlink(Ziel));
        EXPECT_EQ(fs::read_symlink(Ziel), Fall.Verweis);
        if (Fall.Datei.empty()) {
            EXPECT_EQ(b.Code, 3);
            EXPECT_EQ(b.Meldung, "Speichern fehlgeschlagen: Ordner nicht gefunden");
            continue;
        }
        EXPECT_EQ(b.Code, 0) << b.Meldung;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Fall.Datei)));
        EXPECT_EQ(LiesDatei(Fall.Datei), Erwartet);
    }
    EXPECT_EQ(Eintraege(Ordner),
              (std::vector<std::string>{"echt", "zugdaten.txt", "zwischen.txt"}));
    EXPECT_EQ(Eintraege(Ordner / "echt"),
              (std::vector<std::string>{"absolut.txt", "ende.txt", "neu.txt"}));
}

TEST_F(SpeichernTest, NamesThatCannotBeSaved) {
    fs::create_directories(Ordner / "ordner.txt");
    SchreibeDatei(Ordner / "datei.txt", AlteDatei);
    struct TFall {
        std::string Pfad;
        int Code;
        std::string Meldung;
    };
    const TFall Faelle[] = {
        {(Ordner / "fehlt" / "x.txt").string(), 3,
         "Speichern fehlgeschlagen: Ordner nicht gefunden"},
        {(Ordner / "datei.txt" / "x.txt").string(), 3,
         "Speichern fehlgeschlagen: Ordner nicht gefunden"},
        {(Ordner / "ordner.txt").string(), Systemcode(EISDIR),
         "Speichern fehlgeschlagen: Der Name gehört zu einem Ordner"},
        {(Ordner / "ordner.txt").string() + "/", Systemcode(EISDIR),
         "Speichern fehlgeschlagen: Der Name gehört zu einem Ordner"},
        {(Ordner / "neu.txt").string() + "/", 3, "Speichern fehlgeschlagen: Ungültiger Dateiname"},
        {"/dev/null", 3, "Speichern fehlgeschlagen: Der Name gehört zu keiner gewöhnlichen Datei"},
        {"", 3, "Speichern fehlgeschlagen: Ungültiger Dateiname"},
        {(Ordner / "datei.txt").string() + std::string(1, '\0') + "x", 3,
         "Speichern fehlgeschlagen: Ungültiger Dateiname"},
        {(Ordner / std::string(300, 'x')).string(), 3,
         "Speichern fehlgeschlagen: Ungültiger Dateiname"},
    };
    const TTabellenStand A = Beispiel();
    for (const TFall& Fall : Faelle) {
        SCOPED_TRACE(Fall.Pfad);
        try {
            SpeichereZugdaten(Fall.Pfad, A.Tabelle, A.Anzahl);
            ADD_FAILURE() << "saved";
        } catch (const TEAFehler& Fehler) {
            EXPECT_EQ(Fehler.Code, Fall.Code);
            EXPECT_EQ(std::string(Fehler.what()), Fall.Meldung);
        }
        EXPECT_EQ(Eintraege(Ordner), (std::vector<std::string>{"datei.txt", "ordner.txt"}));
        EXPECT_EQ(LiesDatei(Ordner / "datei.txt"), AlteDatei);
    }
}

TEST_F(SpeichernTest, InvalidTableTouchesNoFile) {
    SchreibeDatei(Ziel, AlteDatei);
    TTabellenStand A = Beispiel();
    A.Tabelle[1][0].Typ = 'c';
    try {
        SpeichereZugdaten(Ziel.string(), A.Tabelle, A.Anzahl);
        FAIL() << "saved";
    } catch (const TEAFehler& Fehler) {
        EXPECT_EQ(Fehler.Code, FehlerUngueltigeTabelle);
    }
    EXPECT_EQ(LiesDatei(Ziel), AlteDatei);
    EXPECT_EQ(Eintraege(Ordner), std::vector<std::string>{"zugdaten.txt"});
}

// A save that the system itself refuses: what stands in its way is set up in the test process
// and then in a child process of its own, which also makes the save. The old file stays byte for
// byte and nothing is left beside it.
struct TVerweigerung {
    const char* Name;
    // In the test process: the old file and what the child must not be allowed.
    void (*Vorher)(const fs::path& Ordner, const fs::path& Ziel);
    // In the child before the save: empty, or why the child could not be set up.
    std::string (*ImKind)(const fs::path& Ordner, const fs::path& Ziel);
    // Where the child cannot be set up here, the case is skipped with this reason and the
    // injected failure that covers it; nullptr: it must be set up everywhere.
    const char* OhneKind;
    const char* Ersatz;
    const char* Fuellung; // a file the child filled the disk with, not the save's
    int Code;
    const char* Meldung;
};

void PrintTo(const TVerweigerung& Fall, std::ostream* os) {
    *os << Fall.Name;
}

const TVerweigerung Verweigerungen[] = {
    // A folder the user may not write to: as root only after giving up root's rights.
    {"ReadOnlyFolder",
     [](const fs::path& Ordner, const fs::path& Ziel) {
         SchreibeDatei(Ziel, AlteDatei);
         if (::geteuid() == 0) {
             // The file nobody's own, so that only the folder stands in the way.
             ASSERT_EQ(::chown(Ziel.c_str(), 65534, 65534), 0);
         }
         fs::permissions(Ordner, fs::perms::owner_write, fs::perm_options::remove);
     },
     [](const fs::path&, const fs::path&) { return OhneRootrechte(); }, nullptr, nullptr, nullptr,
     5, "Speichern fehlgeschlagen: Der Ordner „{Ordner}“ ist schreibgeschützt"},
    {"WriteProtectedFileIsNotReplaced",
     [](const fs::path& Ordner, const fs::path& Ziel) {
         SchreibeDatei(Ziel, AlteDatei);
         fs::permissions(Ziel,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         if (::geteuid() == 0) {
             // nobody's own folder and file, which nobody may not write to.
             ASSERT_EQ(::chown(Ordner.c_str(), 65534, 65534), 0);
             ASSERT_EQ(::chown(Ziel.c_str(), 65534, 65534), 0);
         }
     },
     [](const fs::path&, const fs::path&) { return OhneRootrechte(); }, nullptr, nullptr, nullptr,
     5, "Speichern fehlgeschlagen: Dateizugriff verweigert"},
    {"FullFileSystem", [](const fs::path&, const fs::path&) {},
     [](const fs::path& Ordner, const fs::path& Ziel) -> std::string {
         if (std::string Fehler = EigeneMounts(); !Fehler.empty()) {
             return Fehler;
         }
         if (::mount("gleisort", Ordner.c_str(), "tmpfs", 0, "size=64k") != 0) {
             return Fehlertext("mount tmpfs");
         }
         SchreibeDatei(Ziel, AlteDatei);
         // Fill the rest, byte by byte at the end, so that not even a page is left.
         const int Fd = ::open((Ordner / "voll").c_str(), O_WRONLY | O_CREAT, 0644);
         const std::string Block(4096, 'x');
         while (::write(Fd, Block.data(), Block.size()) > 0) {
         }
         while (::write(Fd, "x", 1) > 0) {
         }
         ::close(Fd);
         return "";
     },
     "no file system of the test's own can be mounted here", "DiskFullByInjection", "voll",
     Systemcode(ENOSPC), "Speichern fehlgeschlagen: Datenträger voll"},
    {"ReadOnlyFileSystem", [](const fs::path&, const fs::path&) {},
     [](const fs::path& Ordner, const fs::path& Ziel) -> std::string {
         if (std::string Fehler = EigeneMounts(); !Fehler.empty()) {
             return Fehler;
         }
         SchreibeDatei(Ziel, AlteDatei);
         // The folder itself, read-only, without a file system of its own.
         if (::mount(Ordner.c_str(), Ordner.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
             ::mount(nullptr, Ordner.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                 0) {
             return Fehlertext("mount --bind -o ro");
         }
         return "";
     },
     "no read-only mount can be made here", "ReadOnlyByInjection", nullptr, Systemcode(EROFS),
     "Speichern fehlgeschlagen: Datenträger schreibgeschützt"},
    // Under ulimit -f the write fails with EFBIG, which the save reports, instead of the program
    // ending by SIGXFSZ with half a file left.
    {"AFileSizeLimitIsReportedAndTheOldFileStays",
     [](const fs::path&, const fs::path& Ziel) { SchreibeDatei(Ziel, AlteDatei); },
     [](const fs::path&, const fs::path&) {
         DateigroessenSignalAbschalten();
         const rlimit Grenze{40, 40}; // more than the old file, less than the new one
         return ::setrlimit(RLIMIT_FSIZE, &Grenze) == 0 ? std::string() : Fehlertext("setrlimit");
     },
     nullptr, nullptr, nullptr, Systemcode(EFBIG),
     "Speichern fehlgeschlagen: Datei zu groß für die erlaubte Dateigröße"},
};

class VerweigerungTest : public SpeichernTest,
                         public ::testing::WithParamInterface<TVerweigerung> {};

TEST_P(VerweigerungTest, OldFileStaysWholeAndNothingIsLeft) {
    const TVerweigerung& Fall = GetParam();
    Fall.Vorher(Ordner, Ziel);
    if (HasFatalFailure()) {
        return;
    }
    std::string Grund;
    const auto b = ImKind([&] { return Fall.ImKind(Ordner, Ziel); },
                          [&] {
                              TBefund Befund = Speichere(Ziel);
                              if (Fall.Fuellung) {
                                  std::erase(Befund.Namen, Fall.Fuellung);
                              }
                              return Befund;
                          },
                          Grund);
    if (!b.has_value() && Fall.OhneKind) {
        GTEST_SKIP() << Fall.OhneKind << " (" << Grund << "); " << Fall.Ersatz
                     << " covers the failure";
    }
    ASSERT_TRUE(b.has_value()) << Grund;
    std::string Meldung = Fall.Meldung;
    if (const std::size_t Stelle = Meldung.find("{Ordner}"); Stelle != std::string::npos) {
        Meldung.replace(Stelle, 8, Ordner.string());
    }
    ErwarteUnveraendert(*b, Fall.Code, Meldung);
}

INSTANTIATE_TEST_SUITE_P(Speichern, VerweigerungTest, ::testing::ValuesIn(Verweigerungen),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The real calls, but one of them fails as told; writing may first write part of the data.
class TStoerung : public TSpeicherSystem {
public:
    enum TSchritt {
        Erzeugen,
        Schreiben,
        Rechte,
        Sync,
        Schliessen,
        Ersetzen,
        OrdnerSync,
        Namenszufall
    };
    TStoerung(TSchritt Wo, int Fehler, bool ErstEinTeil = false)
        : Wo(Wo), Fehler(Fehler), ErstEinTeil(ErstEinTeil) {}

    int ErzeugeUnbenannt(int Ordner, mode_t Modus, int& Fd) override {
        if (!Unbenannt) {
            return EOPNOTSUPP; // as on a file system without unnamed files
        }
        return Wo == Erzeugen ? Fehler : TSpeicherSystem::ErzeugeUnbenannt(Ordner, Modus, Fd);
    }
    int Erzeuge(int Ordner, const std::string& Name, mode_t Modus, int& Fd) override {
        return Wo == Erzeugen ? Fehler : TSpeicherSystem::Erzeuge(Ordner, Name, Modus, Fd);
    }
    int Schreibe(int Fd, const char* Daten, std::size_t Groesse,
                 std::size_t& Geschrieben) override {
        if (Wo != Schreiben) {
            return TSpeicherSystem::Schreibe(Fd, Daten, Groesse, Geschrieben);
        }
        if (ErstEinTeil && TeilGeschrieben == 0) {
            const int Ergebnis = TSpeicherSystem::Schreibe(Fd, Daten, Groesse / 2, Geschrieben);
            TeilGeschrieben = Geschrieben;
            return Ergebnis;
        }
        return Fehler;
    }
    int UebernimmRechte(int Fd, int Alt, const struct stat& Vorbild) override {
        return Wo == Rechte ? Fehler : TSpeicherSystem::UebernimmRechte(Fd, Alt, Vorbild);
    }
    int Synchronisiere(int Fd) override {
        return Wo == Sync ? Fehler : TSpeicherSystem::Synchronisiere(Fd);
    }
    int Schliesse(int Fd) override {
        // The descriptor is gone whatever close reports.
        const int Ergebnis = TSpeicherSystem::Schliesse(Fd);
        return Wo == Schliessen ? Fehler : Ergebnis;
    }
    int Ersetze(int Ordner, int Halter, const std::string& Von, const std::string& Nach) override {
        if (Wo == Ersetzen) {
            // The new file is complete when the rename fails.
            Vorhanden = LiesDatei(Halter >= 0 ? fs::path("/proc/self/fd/" + std::to_string(Halter))
                                              : ImDeskriptor(Ordner) / Von);
            return Fehler;
        }
        return TSpeicherSystem::Ersetze(Ordner, Halter, Von, Nach);
    }
    int SynchronisiereOrdner(int Ordner) override {
        return Wo == OrdnerSync ? Fehler : TSpeicherSystem::SynchronisiereOrdner(Ordner);
    }
    int Zufall(std::uint64_t& Wert) override {
        return Wo == Namenszufall ? Fehler : TSpeicherSystem::Zufall(Wert);
    }

    TSchritt Wo;
    int Fehler;
    bool ErstEinTeil;
    bool Unbenannt = true; // false: the file system has no unnamed files, the save names its own
    std::size_t TeilGeschrieben = 0;
    std::string Vorhanden;
};

struct TStoerfall {
    const char* Name;
    TStoerung::TSchritt Wo;
    int Fehler;
    bool ErstEinTeil;
    int Code;
    std::string Meldung;
};

void PrintTo(const TStoerfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

const TStoerfall Stoerfaelle[] = {
    {"ReadOnlyByInjection", TStoerung::Erzeugen, EROFS, false, Systemcode(EROFS),
     "Speichern fehlgeschlagen: Datenträger schreibgeschützt"},
    {"NoPermissionByInjection", TStoerung::Erzeugen, EACCES, false, 5,
     "Speichern fehlgeschlagen: Dateizugriff verweigert"},
    {"TooManyOpenFiles", TStoerung::Erzeugen, EMFILE, false, 4,
     "Speichern fehlgeschlagen: Zu viele geöffnete Dateien"},
    {"DiskFullByInjection", TStoerung::Schreiben, ENOSPC, false, Systemcode(ENOSPC),
     "Speichern fehlgeschlagen: Datenträger voll"},
    {"DiskFullAfterPartWasWritten", TStoerung::Schreiben, ENOSPC, true, Systemcode(ENOSPC),
     "Speichern fehlgeschlagen: Datenträger voll"},
    {"QuotaExceededAfterPartWasWritten", TStoerung::Schreiben, EDQUOT, true, Systemcode(EDQUOT),
     "Speichern fehlgeschlagen: Datenträger voll"},
    {"WriteErrorAfterPartWasWritten", TStoerung::Schreiben, EIO, true, Systemcode(EIO),
     "Speichern fehlgeschlagen: E/A-Fehler 5 (Lese- oder Schreibfehler des Datenträgers)"},
    {"SyncFails", TStoerung::Sync, EIO, false, Systemcode(EIO),
     "Speichern fehlgeschlagen: E/A-Fehler 5 (Lese- oder Schreibfehler des Datenträgers)"},
    {"CloseReportsALostWrite", TStoerung::Schliessen, ENOSPC, false, Systemcode(ENOSPC),
     "Speichern fehlgeschlagen: Datenträger voll"},
    {"RenameFails", TStoerung::Ersetzen, EIO, false, Systemcode(EIO),
     "Speichern fehlgeschlagen: E/A-Fehler 5 (Lese- oder Schreibfehler des Datenträgers)"},
    {"RenameNotAllowed", TStoerung::Ersetzen, EPERM, false, 5,
     "Speichern fehlgeschlagen: Dateizugriff verweigert"},
    // Both ways draw a name: the hidden file before the writing, the unnamed one at the rename.
    {"NoRandomBitsForAName", TStoerung::Namenszufall, ENOSYS, false, Systemcode(ENOSYS),
     "Speichern fehlgeschlagen: E/A-Fehler 38 (Funktion vom System nicht unterstützt)"},
};

// Each case with a file that has no name until it replaces the target, and with the hidden
// temporary name of a file system without such files.
class StoerfallTest : public SpeichernTest,
                      public ::testing::WithParamInterface<std::tuple<TStoerfall, bool>> {};

TEST_P(StoerfallTest, OldFileStaysWholeAndNothingIsLeft) {
    const auto& [Fall, Unbenannt] = GetParam();
    SchreibeDatei(Ziel, AlteDatei);
    TStoerung Stoerung(Fall.Wo, Fall.Fehler, Fall.ErstEinTeil);
    Stoerung.Unbenannt = Unbenannt;
    const std::size_t DateienVorher = OffeneDateien();
    const TBefund b = Speichere(Ziel, Stoerung, Ordner);
    ErwarteUnveraendert(b, Fall.Code, Fall.Meldung);
    EXPECT_EQ(OffeneDateien(), DateienVorher) << "a descriptor was left open";
    if (Fall.ErstEinTeil) {
        EXPECT_GT(Stoerung.TeilGeschrieben, 0u) << "nothing was written before the failure";
    }
    if (Fall.Wo == TStoerung::Ersetzen) {
        EXPECT_EQ(Stoerung.Vorhanden, SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl));
    }
}

INSTANTIATE_TEST_SUITE_P(Speichern, StoerfallTest,
                         ::testing::Combine(::testing::ValuesIn(Stoerfaelle), ::testing::Bool()),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) +
                                    (std::get<1>(Info.param) ? "" : "WithHiddenName");
                         });

// The real calls, but the process is killed on its way into step Schritt (or on its way out of
// it), as by a crash or a power cut.
class TAbsturz : public TSpeicherSystem {
public:
    explicit TAbsturz(int Schritt) : Schritt(Schritt) {}
    int ErzeugeUnbenannt(int Ordner, mode_t Rechte, int& Fd) override {
        return Stufe([&] { return TSpeicherSystem::ErzeugeUnbenannt(Ordner, Rechte, Fd); });
    }
    int Erzeuge(int Ordner, const std::string& Name, mode_t Rechte, int& Fd) override {
        return Stufe([&] { return TSpeicherSystem::Erzeuge(Ordner, Name, Rechte, Fd); });
    }
    int OeffneZumUeberschreiben(int Ordner, const std::string& Name, int& Fd) override {
        return Stufe([&] { return TSpeicherSystem::OeffneZumUeberschreiben(Ordner, Name, Fd); });
    }
    int Kuerze(int Fd, off_t Groesse) override {
        return Stufe([&] { return TSpeicherSystem::Kuerze(Fd, Groesse); });
    }
    int Schreibe(int Fd, const char* Daten, std::size_t Groesse,
                 std::size_t& Geschrieben) override {
        // Part of the data first, so that a kill can come between two writes.
        return Stufe([&] {
            return TSpeicherSystem::Schreibe(Fd, Daten, std::max<std::size_t>(1, Groesse / 2),
                                             Geschrieben);
        });
    }
    int UebernimmRechte(int Fd, int Alt, const struct stat& Vorbild) override {
        return Stufe([&] { return TSpeicherSystem::UebernimmRechte(Fd, Alt, Vorbild); });
    }
    int Synchronisiere(int Fd) override {
        return Stufe([&] { return TSpeicherSystem::Synchronisiere(Fd); });
    }
    int Schliesse(int Fd) override {
        return Stufe([&] { return TSpeicherSystem::Schliesse(Fd); });
    }
    int Ersetze(int Ordner, int Halter, const std::string& Von, const std::string& Nach) override {
        return Stufe([&] { return TSpeicherSystem::Ersetze(Ordner, Halter, Von, Nach); });
    }
    int Loesche(int Ordner, const std::string& Name) override {
        return Stufe([&] { return TSpeicherSystem::Loesche(Ordner, Name); });
    }
    int SynchronisiereOrdner(int Ordner) override {
        return Stufe([&] { return TSpeicherSystem::SynchronisiereOrdner(Ordner); });
    }
    int Schritte = 0; // entries and exits passed so far

private:
    int Stufe(const std::function<int()>& Aufruf) {
        Halt();
        const int Ergebnis = Aufruf();
        Halt();
        return Ergebnis;
    }
    void Halt() {
        if (Schritte++ == Schritt) {
            ::kill(::getpid(), SIGKILL);
        }
    }
    int Schritt;
};

// Killed at every entry into and exit from a system call of the save: the target is always the
// old file or the new one, whole, and no temporary file is left beside it.
TEST_F(SpeichernTest, AKillAtAnyStepLeavesNoTemporaryFile) {
    const std::string Neu = SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl);
    TAbsturz Zaehler(-1);
    SchreibeDatei(Ziel, AlteDatei);
    ASSERT_EQ(Speichere(Ziel, Zaehler, Ordner).Code, 0);
    ASSERT_GT(Zaehler.Schritte, 10);
    for (int Schritt = 0; Schritt < Zaehler.Schritte; ++Schritt) {
        SCOPED_TRACE("killed at step " + std::to_string(Schritt));
        SchreibeDatei(Ziel, AlteDatei);
        const pid_t Kind = ::fork();
        if (Kind == 0) {
            TAbsturz Absturz(Schritt);
            Speichere(Ziel, Absturz, Ordner);
            ::_exit(0);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Kind, &Status, 0), Kind);
        ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
        EXPECT_EQ(Eintraege(Ordner), std::vector<std::string>{"zugdaten.txt"});
        const std::string Inhalt = LiesDatei(Ziel);
        EXPECT_TRUE(Inhalt == AlteDatei || Inhalt == Neu) << Inhalt;
    }
}

TEST_F(SpeichernTest, FolderSyncFailingAfterTheRenameIsReported) {
    SchreibeDatei(Ziel, AlteDatei);
    TStoerung Stoerung(TStoerung::OrdnerSync, EIO);
    const TBefund b = Speichere(Ziel, Stoerung, Ordner);
    EXPECT_EQ(b.Code, Systemcode(EIO));
    EXPECT_EQ(b.Meldung, "Speichern nicht sicher abgeschlossen: E/A-Fehler 5 (Lese- oder "
                         "Schreibfehler des Datenträgers)");
    // The new file is complete; only its lasting a crash is not assured.
    EXPECT_EQ(b.Inhalt, SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl));
    EXPECT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"});
}

// Also where the file system has no unnamed files: the hidden name is gone after the save.
TEST_F(SpeichernTest, FolderWithoutSyncIsNoFailure) {
    for (bool Unbenannt : {true, false}) {
        SCOPED_TRACE(Unbenannt ? "unnamed" : "hidden name");
        SchreibeDatei(Ziel, AlteDatei);
        TStoerung Stoerung(TStoerung::OrdnerSync, EINVAL);
        Stoerung.Unbenannt = Unbenannt;
        const TBefund b = Speichere(Ziel, Stoerung, Ordner);
        EXPECT_EQ(b.Code, 0) << b.Meldung;
        EXPECT_EQ(b.Inhalt, SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl));
        EXPECT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"});
    }
}

// The real calls, with or without unnamed files; notes each temporary name a save gives a file.
// Werte, where set, are the random bits of the names in turn, the last one for all after it.
class TNamensbuch : public TSpeicherSystem {
public:
    explicit TNamensbuch(bool Unbenannt) : Unbenannt(Unbenannt) {}
    int ErzeugeUnbenannt(int Ordner, mode_t Rechte, int& Fd) override {
        return Unbenannt ? TSpeicherSystem::ErzeugeUnbenannt(Ordner, Rechte, Fd) : EOPNOTSUPP;
    }
    int Erzeuge(int Ordner, const std::string& Name, mode_t Rechte, int& Fd) override {
        Namen.push_back(ImDeskriptor(Ordner) / Name);
        return TSpeicherSystem::Erzeuge(Ordner, Name, Rechte, Fd);
    }
    int Ersetze(int Ordner, int Halter, const std::string& Von, const std::string& Nach) override {
        if (Halter >= 0) {
            Namen.push_back(ImDeskriptor(Ordner) / Von);
        }
        return TSpeicherSystem::Ersetze(Ordner, Halter, Von, Nach);
    }
    int Zufall(std::uint64_t& Wert) override {
        if (Werte.empty()) {
            return TSpeicherSystem::Zufall(Wert);
        }
        Wert = Werte[std::min(Gezogen++, Werte.size() - 1)];
        return 0;
    }
    bool Unbenannt;
    std::vector<std::string> Namen;
    std::vector<std::uint64_t> Werte;
    std::size_t Gezogen = 0;
};

// What a save hands back is what the file holds then, byte for byte: for every table of the
// corpus and a spread of generated ones (up to full stations), on both ways to a new file. The
// stand made of those bytes finds the file unchanged, and a save would write it back as it is.
TEST_F(SpeichernTest, TheBytesASaveReturnsAreTheBytesOfTheFile) {
    std::vector<TTabellenStand> Aufgaben;
    for (const auto& Eintrag : fs::directory_iterator(KORPUS)) {
        TTabellenStand A;
        const std::string Inhalt = LiesDatei(Eintrag.path());
        TSpeicherQuelle Quelle(Inhalt);
        try {
            LeseZugdaten(Quelle, A.Tabelle, A.Anzahl);
        } catch (const TEAFehler&) {
            continue;
        }
        Aufgaben.push_back(A);
    }
    ASSERT_GE(Aufgaben.size(), 5u);
    const std::vector<TTabellenStand> Erzeugt = ErzeugteAufgaben();
    for (std::size_t i = 0; i < Erzeugt.size(); i += 20) {
        Aufgaben.push_back(Erzeugt[i]);
    }
    std::size_t Groesste = 0;
    for (std::size_t i = 0; i < Aufgaben.size(); ++i) {
        const TTabellenStand& A = Aufgaben[i];
        for (const bool Unbenannt : {true, false}) {
            SCOPED_TRACE("table " + std::to_string(i) + (Unbenannt ? "" : ", hidden name"));
            // A file of another length before, so that a save that leaves old bytes shows.
            SchreibeDatei(Ziel, AlteDatei + std::string(i % 3 * 700, 'x'));
            TNamensbuch System(Unbenannt);
            const std::string Bytes = SpeichereZugdaten(Ziel.string(), A.Tabelle, A.Anzahl, System);
            EXPECT_EQ(Bytes, LiesDatei(Ziel));
            EXPECT_EQ(Bytes, SchreibeZugdaten(A.Tabelle, A.Anzahl));
            EXPECT_FALSE(DateiVeraendert(Ziel.string(), GeschriebenerStand(Bytes)));
            EXPECT_EQ(Abweichung(Bytes, true, A.Tabelle, A.Anzahl), "");
            EXPECT_EQ(Eintraege(Ordner), std::vector<std::string>{"zugdaten.txt"});
            Groesste = std::max(Groesste, Bytes.size());
        }
    }
    // Full stations were among them.
    EXPECT_GT(Groesste, 4 * MaxGruppen * 5);
}

// Temporary names are distinct: in a row, in threads that save at once, and in a forked process
// and its parent after it, both after the parent has drawn names. Every one has the hidden
// form in the target's folder, and each save takes its own away.
TEST_F(SpeichernTest, TemporaryNamesAreDistinctAndEverySaveTakesItsOwnAway) {
    const std::string Neu = SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl);
    std::vector<std::string> Alle;
    const auto Aufnehmen = [&Alle](const TNamensbuch& Buch) {
        Alle.insert(Alle.end(), Buch.Namen.begin(), Buch.Namen.end());
    };
    for (const bool Unbenannt : {true, false}) {
        SCOPED_TRACE(Unbenannt ? "unnamed" : "hidden name");
        TNamensbuch Buch(Unbenannt);
        for (int i = 0; i < 150; ++i) {
            const TBefund b = Speichere(Ziel, Buch, Ordner);
            ASSERT_EQ(b.Code, 0) << b.Meldung;
            ASSERT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"}) << "save " << i;
        }
        EXPECT_EQ(Buch.Namen.size(), 150u);
        Aufnehmen(Buch);
    }

    // Threads, each saving its own file in the one folder.
    constexpr int Threads = 4;
    std::vector<TNamensbuch> Buecher;
    for (int t = 0; t < Threads; ++t) {
        Buecher.emplace_back(t % 2 == 0);
    }
    std::vector<int> Codes(Threads, -1);
    {
        std::vector<std::thread> Laeufe;
        for (int t = 0; t < Threads; ++t) {
            Laeufe.emplace_back([&, t] {
                const std::string Datei =
                    (Ordner / ("faden" + std::to_string(t) + ".txt")).string();
                const TTabellenStand A = Beispiel();
                try {
                    for (int i = 0; i < 100; ++i) {
                        SpeichereZugdaten(Datei, A.Tabelle, A.Anzahl, Buecher[t]);
                    }
                    Codes[t] = 0;
                } catch (const TEAFehler& Fehler) {
                    Codes[t] = Fehler.Code;
                }
            });
        }
        for (std::thread& Lauf : Laeufe) {
            Lauf.join();
        }
    }
    std::vector<std::string> Erwartet = {"zugdaten.txt"};
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(Codes[t], 0) << "thread " << t;
        EXPECT_EQ(Buecher[t].Namen.size(), 100u);
        Aufnehmen(Buecher[t]);
        const std::string Name = "faden" + std::to_string(t) + ".txt";
        EXPECT_EQ(LiesDatei(Ordner / Name), Neu);
        Erwartet.push_back(Name);
    }
    std::sort(Erwartet.begin(), Erwartet.end());
    EXPECT_EQ(Eintraege(Ordner), Erwartet);

    // A child, and its parent after it: each draws on from where the fork left it.
    const std::optional<std::string> Antwort = AntwortDesKindes([this] {
        TNamensbuch Buch(false);
        std::string Namen;
        for (int i = 0; i < 50; ++i) {
            if (Speichere(Ordner / "kind.txt", Buch, Ordner).Code != 0) {
                return std::string("failed");
            }
        }
        for (const std::string& Name : Buch.Namen) {
            Namen += Name + '\n';
        }
        return Namen;
    });
    ASSERT_TRUE(Antwort.has_value());
    TNamensbuch Eltern(false);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Speichere(Ordner / "eltern.txt", Eltern, Ordner).Code, 0);
    }
    std::istringstream Zeilen(*Antwort);
    std::size_t VomKind = 0;
    for (std::string Zeile; std::getline(Zeilen, Zeile); ++VomKind) {
        Alle.push_back(Zeile);
    }
    EXPECT_EQ(VomKind, 50u);
    Aufnehmen(Eltern);
    Erwartet.push_back("eltern.txt");
    Erwartet.push_back("kind.txt");
    std::sort(Erwartet.begin(), Erwartet.end());
    EXPECT_EQ(Eintraege(Ordner), Erwartet);

    ASSERT_EQ(Alle.size(), 2 * 150u + Threads * 100u + 2 * 50u);
    const std::regex Form(R"(\.gleisort-[1-9][0-9]*-[a-z0-9]{8}\.tmp)");
    for (const std::string& Name : Alle) {
        EXPECT_EQ(fs::path(Name).parent_path(), Ordner) << Name;
        EXPECT_TRUE(std::regex_match(fs::path(Name).filename().string(), Form)) << Name;
        pid_t Prozess = 0;
        EXPECT_TRUE(IstTemporaererName(fs::path(Name).filename().string(), Prozess)) << Name;
    }
    std::sort(Alle.begin(), Alle.end());
    const auto Doppelt = std::adjacent_find(Alle.begin(), Alle.end());
    EXPECT_EQ(Doppelt, Alle.end()) << *Doppelt << " drawn twice";
}

// A temporary name that a file holds already is drawn again; after a hundred draws the save
// gives up. The file that holds the name is never touched.
TEST_F(SpeichernTest, ATakenTemporaryNameIsDrawnAgain) {
    const std::string Neu = SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl);
    for (const bool Unbenannt : {true, false}) {
        SCOPED_TRACE(Unbenannt ? "unnamed" : "hidden name");
        fs::remove_all(Ordner);
        fs::create_directories(Ordner);
        // The name that the bits 7 give, taken by a file of someone else's.
        TNamensbuch Probe(Unbenannt);
        Probe.Werte = {7};
        ASSERT_EQ(Speichere(Ziel, Probe, Ordner).Code, 0);
        ASSERT_EQ(Probe.Namen.size(), 1u);
        const fs::path Besetzt = Probe.Namen[0];
        SchreibeDatei(Besetzt, "fremd");

        SchreibeDatei(Ziel, AlteDatei);
        TNamensbuch Wieder(Unbenannt);
        Wieder.Werte = {7, 7, 7, 8};
        const TBefund b = Speichere(Ziel, Wieder, Ordner);
        EXPECT_EQ(b.Code, 0) << b.Meldung;
        EXPECT_EQ(b.Inhalt, Neu);
        ASSERT_EQ(Wieder.Namen.size(), 4u);
        EXPECT_EQ(Wieder.Namen[2], Besetzt.string());
        EXPECT_NE(Wieder.Namen[3], Besetzt.string());
        EXPECT_EQ(LiesDatei(Besetzt), "fremd");
        EXPECT_EQ(b.Namen, (std::vector<std::string>{Besetzt.filename().string(), "zugdaten.txt"}));

        SchreibeDatei(Ziel, AlteDatei);
        TNamensbuch Immer(Unbenannt);
        Immer.Werte = {7};
        const TBefund Aufgegeben = Speichere(Ziel, Immer, Ordner);
        EXPECT_EQ(Aufgegeben.Code, Systemcode(EEXIST));
        EXPECT_EQ(Aufgegeben.Meldung,
                  "Speichern fehlgeschlagen: E/A-Fehler 17 (Name schon vergeben)");
        EXPECT_EQ(Immer.Namen.size(), 100u);
        EXPECT_EQ(Aufgegeben.Inhalt, AlteDatei);
        EXPECT_EQ(LiesDatei(Besetzt), "fremd");
        EXPECT_EQ(Aufgegeben.Namen,
                  (std::vector<std::string>{Besetzt.filename().string(), "zugdaten.txt"}));
    }
}

// What a rename would change about a file, and what a link to it shares.
struct TDateiArt {
    uid_t Besitzer = 0;
    gid_t Gruppe = 0;
    mode_t Rechte = 0;
    ino_t Knoten = 0;
    nlink_t Verweise = 0;
    std::map<std::string, std::string> Attribute; // ACLs among them
};

TDateiArt ArtVon(const fs::path& Pfad) {
    TDateiArt Art;
    struct stat Info {};
    EXPECT_EQ(::stat(Pfad.c_str(), &Info), 0) << Pfad;
    Art.Besitzer = Info.st_uid;
    Art.Gruppe = Info.st_gid;
    Art.Rechte = Info.st_mode & 07777;
    Art.Knoten = Info.st_ino;
    Art.Verweise = Info.st_nlink;
    std::string Namen(4096, '\0');
    const ssize_t n = ::listxattr(Pfad.c_str(), Namen.data(), Namen.size());
    for (std::size_t Pos = 0; n > 0 && Pos < static_cast<std::size_t>(n);) {
        const std::string Name = Namen.c_str() + Pos;
        Pos += Name.size() + 1;
        std::string Wert(4096, '\0');
        const ssize_t m = ::getxattr(Pfad.c_str(), Name.c_str(), Wert.data(), Wert.size());
        Wert.resize(static_cast<std::size_t>(std::max<ssize_t>(m, 0)));
        Art.Attribute[Name] = Wert;
    }
    return Art;
}

// The ACL of a file in its short text form; empty: it has none beyond its mode.
std::string AclText(const fs::path& Pfad) {
    const acl_t Acl = ::acl_get_file(Pfad.c_str(), ACL_TYPE_ACCESS);
    if (Acl == nullptr) {
        return "?";
    }
    std::string Text;
    if (::acl_equiv_mode(Acl, nullptr) != 0) {
        char* Roh = ::acl_to_any_text(Acl, nullptr, ',', TEXT_ABBREVIATE);
        Text = Roh;
        ::acl_free(Roh);
    }
    ::acl_free(Acl);
    return Text;
}

bool SetzeAcl(const fs::path& Pfad, const char* Text, acl_type_t Art = ACL_TYPE_ACCESS) {
    const acl_t Acl = ::acl_from_text(Text);
    if (Acl == nullptr) {
        return false;
    }
    const bool Gesetzt = ::acl_set_file(Pfad.c_str(), Art, Acl) == 0;
    ::acl_free(Acl);
    return Gesetzt;
}

const std::string NeueDatei = SchreibeZugdaten(Beispiel().Tabelle, Beispiel().Anzahl);

// Nothing a save leaves beside the file: only the names the folder held before.
void ErwarteNurDieNamen(const fs::path& Ordner, std::vector<std::string> Namen) {
    std::sort(Namen.begin(), Namen.end());
    EXPECT_EQ(Eintraege(Ordner), Namen);
}

// Mode, owner, group, ACL and other attributes of a replaced file stay, however the save
// reaches them: by a new file that gets them all, or in place where it cannot.
TEST_F(SpeichernTest, AReplacedFileKeepsItsAclAttributesOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another group";
    }
    SchreibeDatei(Ziel, AlteDatei);
    ASSERT_EQ(::chown(Ziel.c_str(), 0, 4321), 0);
    ASSERT_EQ(::chmod(Ziel.c_str(), 0600), 0);
    if (!SetzeAcl(Ziel, "u::rw-,u:nobody:rw-,g::---,m::rw-,o::---")) {
        GTEST_SKIP() << "the file system here keeps no ACLs: " << std::strerror(errno);
    }
    ASSERT_EQ(::setxattr(Ziel.c_str(), "user.notiz", "Gleis 3", 7, 0), 0);
    const TDateiArt Vorher = ArtVon(Ziel);
    ASSERT_EQ(AclText(Ziel), "u::rw-,u:nobody:rw-,g::---,m::rw-,o::---");

    const TBefund b = Speichere(Ziel);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    EXPECT_EQ(b.Inhalt, NeueDatei);
    const TDateiArt Nachher = ArtVon(Ziel);
    EXPECT_EQ(AclText(Ziel), "u::rw-,u:nobody:rw-,g::---,m::rw-,o::---");
    EXPECT_EQ(Nachher.Besitzer, 0u);
    EXPECT_EQ(Nachher.Gruppe, 4321u);
    EXPECT_EQ(Nachher.Rechte, Vorher.Rechte);
    EXPECT_EQ(Nachher.Attribute, Vorher.Attribute);
    EXPECT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"});
}

// A folder's default ACL would give the new file rights the old one did not have.
TEST_F(SpeichernTest, AFoldersDefaultAclGivesTheReplacedFileNothing) {
    SchreibeDatei(Ziel, AlteDatei);
    ASSERT_EQ(::chmod(Ziel.c_str(), 0600), 0);
    if (!SetzeAcl(Ordner, "u::rwx,u:nobody:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT)) {
        GTEST_SKIP() << "the file system here keeps no ACLs: " << std::strerror(errno);
    }
    const TBefund b = Speichere(Ziel);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    EXPECT_EQ(b.Inhalt, NeueDatei);
    EXPECT_EQ(AclText(Ziel), "");
    EXPECT_EQ(ArtVon(Ziel).Rechte, 0600u);
    EXPECT_TRUE(ArtVon(Ziel).Attribute.empty());
}

// Where the save cannot give the new file what the old one had (here it is told so), it writes
// the file in place: same inode, same mode, nothing left beside it.
TEST_F(SpeichernTest, RightsThatCannotBeGivenToANewFileAreKeptInPlace) {
    for (const int Fehler : {EPERM, ENOSYS, EOPNOTSUPP}) {
        for (const bool Unbenannt : {true, false}) {
            SCOPED_TRACE(std::strerror(Fehler) + std::string(Unbenannt ? "" : ", hidden name"));
            fs::remove(Ziel);
            SchreibeDatei(Ziel, AlteDatei + std::string(900, 'x'));
            ASSERT_EQ(::chmod(Ziel.c_str(), 0640), 0);
            const TDateiArt Vorher = ArtVon(Ziel);
            TStoerung Stoerung(TStoerung::Rechte, Fehler);
            Stoerung.Unbenannt = Unbenannt;
            const TBefund b = Speichere(Ziel, Stoerung, Ordner);
            EXPECT_EQ(b.Code, 0) << b.Meldung;
            EXPECT_EQ(b.Inhalt, NeueDatei);
            EXPECT_EQ(ArtVon(Ziel).Knoten, Vorher.Knoten);
            EXPECT_EQ(ArtVon(Ziel).Rechte, 0640u);
            EXPECT_EQ(b.Namen, std::vector<std::string>{"zugdaten.txt"});
        }
    }
}

// A file with other names stays one file: every name shows the new bytes.
TEST_F(SpeichernTest, HardLinksStayOneFile) {
    SchreibeDatei(Ziel, AlteDatei);
    fs::create_hard_link(Ziel, Ordner / "zweiter.txt");
    const TDateiArt Vorher = ArtVon(Ziel);
    const TBefund b = Speichere(Ziel);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    EXPECT_EQ(b.Inhalt, NeueDatei);
    EXPECT_EQ(LiesDatei(Ordner / "zweiter.txt"), NeueDatei);
    EXPECT_EQ(ArtVon(Ziel).Knoten, Vorher.Knoten);
    EXPECT_EQ(ArtVon(Ziel).Verweise, 2u);
    ErwarteNurDieNamen(Ordner, {"zugdaten.txt", "zweiter.txt"});
}

// A shared file saved by a member of its group, who may write it but not give a new file its
// owner: it keeps owner and group, and its mode.
TEST_F(SpeichernTest, ASharedFileSavedByAGroupMemberKeepsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a second user and a shared group need root to be set up";
    }
    SchreibeDatei(Ziel, AlteDatei);
    ASSERT_EQ(::chown(Ziel.c_str(), 0, 4321), 0);
    ASSERT_EQ(::chmod(Ziel.c_str(), 0664), 0);
    ASSERT_EQ(::chown(Ordner.c_str(), 0, 4321), 0);
    ASSERT_EQ(::chmod(Ordner.c_str(), 0775), 0);
    const TDateiArt Vorher = ArtVon(Ziel);
    std::string Grund;
    const auto b = ImKind(
        [] {
            const gid_t Gruppe = 4321;
            if (::setgroups(1, &Gruppe) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                return Fehlertext("setuid");
            }
            return std::string();
        },
        [&] { return Speichere(Ziel); }, Grund);
    ASSERT_TRUE(b.has_value()) << Grund;
    EXPECT_EQ(b->Code, 0) << b->Meldung;
    EXPECT_EQ(b->Inhalt, NeueDatei);
    const TDateiArt Nachher = ArtVon(Ziel);
    EXPECT_EQ(Nachher.Besitzer, 0u);
    EXPECT_EQ(Nachher.Gruppe, 4321u);
    EXPECT_EQ(Nachher.Rechte, 0664u);
    EXPECT_EQ(Nachher.Knoten, Vorher.Knoten);
    EXPECT_EQ(b->Namen, std::vector<std::string>{"zugdaten.txt"});
}

// Fails the writes into the target itself (the inode Knoten) once part of the data went there:
// a disk that fills while the file is written in place; Immer: the old bytes cannot be put
// back either.
class TVollAmZiel : public TSpeicherSystem {
public:
    TVollAmZiel(ino_t Knoten, bool Immer) : Knoten(Knoten), Immer(Immer) {}
    int Schreibe(int Fd, const char* Daten, std::size_t Groesse,
                 std::size_t& Geschrieben) override {
        if (!AmZiel(Fd)) {
            return TSpeicherSystem::Schreibe(Fd, Daten, Groesse, Geschrieben);
        }
        if (Teil && (Immer || ++Fehlschlaege == 1)) {
            return ENOSPC;
        }
        Teil = true;
        return TSpeicherSystem::Schreibe(Fd, Daten, std::max<std::size_t>(Groesse / 2, 1),
                                         Geschrieben);
    }
    int Kuerze(int Fd, off_t Groesse) override {
        return Immer && AmZiel(Fd) ? EIO : TSpeicherSystem::Kuerze(Fd, Groesse);
    }

private:
    bool AmZiel(int Fd) const {
        struct stat Info {};
        return ::fstat(Fd, &Info) == 0 && Info.st_ino == Knoten;
    }
    ino_t Knoten;
    bool Immer;
    bool Teil = false;
    int Fehlschlaege = 0;
};

// A write in place that fails puts the old bytes back; where even that fails, the hidden copy
// of the old bytes stays and the message says where.
TEST_F(SpeichernTest, AFailedWriteInPlacePutsTheOldBytesBack) {
    const std::string Alt = AlteDatei + std::string(3000, 'x');
    SchreibeDatei(Ziel, Alt);
    fs::create_hard_link(Ziel, Ordner / "zweiter.txt");
    TVollAmZiel Voll(ArtVon(Ziel).Knoten, false);
    const TBefund b = Speichere(Ziel, Voll, Ordner);
    EXPECT_EQ(b.Code, Systemcode(ENOSPC));
    EXPECT_EQ(b.Meldung, "Speichern fehlgeschlagen: Datenträger voll");
    EXPECT_EQ(b.Inhalt, Alt);
    ErwarteNurDieNamen(Ordner, {"zugdaten.txt", "zweiter.txt"});

    TVollAmZiel Kaputt(ArtVon(Ziel).Knoten, true);
    const TBefund c = Speichere(Ziel, Kaputt, Ordner);
    EXPECT_EQ(c.Code, Systemcode(ENOSPC));
    ASSERT_EQ(c.Namen.size(), 3u);
    const std::string Kopie = c.Namen[0];
    pid_t Prozess = 0;
    EXPECT_TRUE(IstTemporaererName(Kopie, Prozess)) << Kopie;
    EXPECT_EQ(Prozess, ::getpid());
    EXPECT_EQ(c.Meldung, "Speichern fehlgeschlagen: Datenträger voll; der alte Inhalt liegt in „" +
                             (Ordner / Kopie).string() + "“");
    EXPECT_EQ(LiesDatei(Ordner / Kopie), Alt);
    EXPECT_EQ(ArtVon(Ordner / Kopie).Rechte, 0600u);
}

// Killed at every step of a save in place: the file holds the old bytes or the new ones, or,
// killed while it was written, a hidden copy holds the old bytes; the next save removes the
// copy of the process that has ended.
TEST_F(SpeichernTest, AKillDuringASaveInPlaceLeavesTheOldBytesAndTheNextSaveCleansUp) {
    const std::string Alt = AlteDatei + std::string(5000, 'x');
    SchreibeDatei(Ziel, Alt);
    fs::create_hard_link(Ziel, Ordner / "zweiter.txt");
    TAbsturz Zaehler(-1);
    ASSERT_EQ(Speichere(Ziel, Zaehler, Ordner).Code, 0);
    ASSERT_GT(Zaehler.Schritte, 20);
    int Zerrissen = 0;
    for (int Schritt = 0; Schritt < Zaehler.Schritte; ++Schritt) {
        SCOPED_TRACE("killed at step " + std::to_string(Schritt));
        SchreibeDatei(Ziel, Alt);
        const pid_t Kind = ::fork();
        if (Kind == 0) {
            TAbsturz Absturz(Schritt);
            Speichere(Ziel, Absturz, Ordner);
            ::_exit(0);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Kind, &Status, 0), Kind);
        ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
        const std::string Inhalt = LiesDatei(Ziel);
        std::vector<std::string> Kopien;
        for (const std::string& Name : Eintraege(Ordner)) {
            pid_t Prozess = 0;
            if (IstTemporaererName(Name, Prozess)) {
                EXPECT_EQ(Prozess, Kind);
                Kopien.push_back(Name);
            }
        }
        EXPECT_LE(Kopien.size(), 1u);
        if (Inhalt != Alt && Inhalt != NeueDatei) {
            ++Zerrissen;
            ASSERT_EQ(Kopien.size(), 1u) << "torn, and no copy of the old bytes";
            EXPECT_EQ(LiesDatei(Ordner / Kopien[0]), Alt);
        }
        // The next save, of this process, removes what the killed one left.
        ASSERT_EQ(Speichere(Ziel).Code, 0);
        ErwarteNurDieNamen(Ordner, {"zugdaten.txt", "zweiter.txt"});
    }
    EXPECT_GT(Zerrissen, 0) << "no kill fell into the write in place";
}

// A link planted in a shared sticky folder by another user is not followed, neither at the end
// of the name nor as one of its folders; the file it names stays as it was and nothing is
// created where it points. Links of the saving user or of the folder's owner are followed.
TEST_F(SpeichernTest, ALinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to be made here";
    }
    const fs::path Geteilt = Ordner / "geteilt";
    const fs::path Geheim = Ordner / "geheim";
    fs::create_directories(Geteilt);
    fs::create_directories(Geheim);
    ASSERT_EQ(::chmod(Geteilt.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(Geheim.c_str(), 0700), 0);
    const std::string Wichtig = "wichtig\n";
    SchreibeDatei(Geheim / "wichtig.txt", Wichtig);
    ASSERT_EQ(::chmod((Geheim / "wichtig.txt").c_str(), 0600), 0);
    const struct {
        const char* Name;
        fs::path Verweis;
        uid_t Besitzer;
        const char* Gespeichert; // the name saved to, below Geteilt
        bool Gefolgt;
    } Faelle[] = {
        {"dangling, of nobody", Geheim / "neu.txt", 65534, "plan.txt", false},
        {"to a file of root, of nobody", Geheim / "wichtig.txt", 65534, "plan2.txt", false},
        {"a folder, of nobody", Geheim, 65534, "ordner/wichtig.txt", false},
        {"of the saving user", Geheim / "eigen.txt", 0, "eigen.txt", true},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        const fs::path Link = Geteilt / fs::path(Fall.Gespeichert).begin()->string();
        fs::create_symlink(Fall.Verweis, Link);
        ASSERT_EQ(::lchown(Link.c_str(), Fall.Besitzer, Fall.Besitzer), 0);
        const fs::path Pfad = Geteilt / Fall.Gespeichert;
        const TBefund b = Speichere(Pfad, *std::make_unique<TSpeicherSystem>(), Geteilt);
        EXPECT_TRUE(fs::is_symlink(Link));
        if (Fall.Gefolgt) {
            EXPECT_EQ(b.Code, 0) << b.Meldung;
            EXPECT_EQ(LiesDatei(Fall.Verweis), NeueDatei);
            fs::remove(Fall.Verweis);
        } else {
            EXPECT_EQ(b.Code, FehlerZugriffVerweigert);
            EXPECT_EQ(b.Meldung, "Speichern fehlgeschlagen: Der symbolischen Verknüpfung „" +
                                     Link.string() +
                                     "“ wird nicht gefolgt: Sie gehört einem anderen Benutzer, "
                                     "in einem Ordner, in den alle schreiben dürfen");
        }
        fs::remove(Link);
    }
    EXPECT_EQ(LiesDatei(Geheim / "wichtig.txt"), Wichtig);
    EXPECT_EQ(ArtVon(Geheim / "wichtig.txt").Rechte, 0600u);
    ErwarteNurDieNamen(Geheim, {"wichtig.txt"});
    ErwarteNurDieNamen(Geteilt, {});

    // The same link in a folder that is not shared is followed, as before.
    const fs::path Eigen = Ordner / "eigen";
    fs::create_directories(Eigen);
    fs::create_symlink(Geheim / "neu.txt", Eigen / "plan.txt");
    ASSERT_EQ(::lchown((Eigen / "plan.txt").c_str(), 65534, 65534), 0);
    const TBefund b = Speichere(Eigen / "plan.txt");
    EXPECT_EQ(b.Code, 0) << b.Meldung;
    EXPECT_EQ(LiesDatei(Geheim / "neu.txt"), NeueDatei);
}

// The names of a save's temporary files, and which of them count as such.
TEST(TemporaererNameTest, OnlyTheExactFormCounts) {
    const struct {
        const char* Name;
        pid_t Prozess; // 0: not a temporary name
    } Faelle[] = {
        {".gleisort-1234-abcdefgh.tmp", 1234},
        {".gleisort-1-0a1b2c3d.tmp", 1},
        {".gleisort-2147483647-abcdefgh.tmp", 2147483647},
        {".gleisort-abcdefgh.tmp", 0}, // the form without a process
        {".gleisort-2147483648-abcdefgh.tmp", 0},
        {".gleisort-0123-abcdefgh.tmp", 0},
        {".gleisort--abcdefgh.tmp", 0},
        {".gleisort-12a4-abcdefgh.tmp", 0},
        {".gleisort-1234-abcdefg.tmp", 0},
        {".gleisort-1234-abcdefghi.tmp", 0},
        {".gleisort-1234-ABCDEFGH.tmp", 0},
        {".gleisort-1234-abcd-fgh.tmp", 0},
        {".gleisort-1234-abcdefgh.tmp~", 0},
        {"x.gleisort-1234-abcdefgh.tmp", 0},
        {".gleisort-1234-abcdefgh.txt", 0},
        {"zugdaten.txt", 0},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        pid_t Prozess = 0;
        EXPECT_EQ(IstTemporaererName(Fall.Name, Prozess), Fall.Prozess != 0);
        if (Fall.Prozess != 0) {
            EXPECT_EQ(Prozess, Fall.Prozess);
        }
    }
}

// A process id that no process has now: a child that has ended.
pid_t BeendeterProzess() {
    const pid_t Kind = ::fork();
    if (Kind == 0) {
        ::_exit(0);
    }
    ::waitpid(Kind, nullptr, 0);
    return Kind;
}

// The next save into a folder removes what saves that were killed left there: only files of
// the exact form, of the saving user, of a process that has ended and that nobody holds.
TEST_F(SpeichernTest, TemporaryFilesOfEndedProcessesAreRemovedByTheNextSave) {
    SchreibeDatei(Ziel, AlteDatei);
    const std::string Tot = std::to_string(BeendeterProzess());
    const std::string Lebt = std::to_string(::getppid());
    const std::string Selbst = std::to_string(::getpid());
    const std::vector<std::string> Weg = {".gleisort-" + Tot + "-abcdefgh.tmp",
                                          ".gleisort-" + Tot + "-01234567.tmp"};
    std::vector<std::string> Bleibt = {
        "zugdaten.txt",
        ".gleisort-" + Lebt + "-abcdefgh.tmp",   // a process that runs
        ".gleisort-" + Selbst + "-abcdefgh.tmp", // a save in another thread of this one
        ".gleisort-abcdefgh.tmp",                // no process in the name
        ".gleisort-" + Tot + "-abcdefg.tmp",
        ".gleisort-" + Tot + "-abcdefgh.tmp.txt",
        "gleisort-" + Tot + "-abcdefgh.tmp",
        ".gleisort-" + Tot + "-gesperrt.tmp", // held by a lock
        ".gleisort-" + Tot + "-verweis0.tmp", // a link
        ".gleisort-" + Tot + "-ordner00.tmp", // a folder
        ".gleisort-" + Tot + "-zweimal0.tmp", // a file with another name too
        "zweimal.txt",
    };
    for (const auto& Name : Weg) {
        SchreibeDatei(Ordner / Name, "alt");
    }
    for (const auto& Name : Bleibt) {
        if (Name != "zugdaten.txt" && Name.find("verweis") == std::string::npos &&
            Name.find("ordner") == std::string::npos && Name != "zweimal.txt") {
            SchreibeDatei(Ordner / Name, "fremd");
        }
    }
    fs::create_symlink("zugdaten.txt", Ordner / (".gleisort-" + Tot + "-verweis0.tmp"));
    fs::create_directory(Ordner / (".gleisort-" + Tot + "-ordner00.tmp"));
    fs::create_hard_link(Ordner / (".gleisort-" + Tot + "-zweimal0.tmp"), Ordner / "zweimal.txt");
    const std::string Gesperrt = (Ordner / (".gleisort-" + Tot + "-gesperrt.tmp")).string();
    // A lock of an open file description of its own, as another process's save holds one.
    const int Halter = ::open(Gesperrt.c_str(), O_RDWR | O_CLOEXEC);
    struct flock Lage {};
    Lage.l_type = F_WRLCK;
    Lage.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(Halter, F_OFD_SETLK, &Lage), 0);
    if (::geteuid() == 0) {
        // Another user's file of the form is never touched.
        const std::string Fremd = ".gleisort-" + Tot + "-fremd000.tmp";
        SchreibeDatei(Ordner / Fremd, "fremd");
        ASSERT_EQ(::chown((Ordner / Fremd).c_str(), 65534, 65534), 0);
        Bleibt.push_back(Fremd);
    }

    const TBefund b = Speichere(Ziel);
    ::close(Halter);
    ASSERT_EQ(b.Code, 0) << b.Meldung;
    ErwarteNurDieNamen(Ordner, Bleibt);
    for (const auto& Name : Bleibt) {
        if (fs::is_regular_file(fs::symlink_status(Ordner / Name)) && Name != "zugdaten.txt") {
            EXPECT_EQ(LiesDatei(Ordner / Name), "fremd") << Name;
        }
    }
}

// A FAT file system (FUSE, from an image the test makes) knows neither modes nor owners nor
// unnamed files: saves over a file there succeed and leave nothing beside it.
TEST_F(SpeichernTest, SavesOverAFileOnFat) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a FAT image needs root";
    }
    if (std::system("command -v mkfs.vfat >/dev/null && command -v fusefat >/dev/null") != 0) {
        GTEST_SKIP() << "mkfs.vfat (dosfstools) and fusefat are not installed; "
                        "RightsThatCannotBeGivenToANewFileAreKeptInPlace covers ENOSYS";
    }
    const fs::path Abbild = Ordner / "fat.img";
    const fs::path Punkt = Ordner / "fat";
    fs::create_directories(Punkt);
    const std::string Machen = "truncate -s 4M '" + Abbild.string() + "' && mkfs.vfat '" +
                               Abbild.string() + "' >/dev/null && fusefat -o rw+ '" +
                               Abbild.string() + "' '" + Punkt.string() + "' >/dev/null 2>&1";
    if (std::system(Machen.c_str()) != 0) {
        GTEST_SKIP() << "the FAT image cannot be mounted here (no FUSE?); "
                        "RightsThatCannotBeGivenToANewFileAreKeptInPlace covers ENOSYS";
    }
    struct TAushaengen {
        fs::path Punkt;
        ~TAushaengen() {
            const std::string Befehl = "umount '" + Punkt.string() + "' 2>/dev/null";
            if (std::system(Befehl.c_str()) != 0) {
                ADD_FAILURE() << "cannot unmount " << Punkt;
            }
        }
    } Aushaengen{Punkt};
    const fs::path Datei = Punkt / "ZUGDATEN.TXT";
    SchreibeDatei(Datei, AlteDatei);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        const TBefund b = Speichere(Datei, *std::make_unique<TSpeicherSystem>(), Punkt);
        EXPECT_EQ(b.Code, 0) << b.Meldung;
        EXPECT_EQ(b.Inhalt, NeueDatei);
        EXPECT_EQ(b.Namen, std::vector<std::string>{"ZUGDATEN.TXT"});
    }
    // A new file there as well.
    const TBefund Neu = Speichere(Punkt / "NEU.TXT", *std::make_unique<TSpeicherSystem>(), Punkt);
    EXPECT_EQ(Neu.Code, 0) << Neu.Meldung;
    EXPECT_EQ(Neu.Inhalt, NeueDatei);
}

} // namespace
