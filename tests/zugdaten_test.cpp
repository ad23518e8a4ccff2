#include "trainfile/zugdaten.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pruefhilfen/speicherquelle.h"
#include "tests/hilfen.h"
#include "tests/tempordner.h"

namespace {

namespace fs = std::filesystem;

// Four blocks in station order, each a header line followed by pairs of letter line and count
// line. The first and third end at an empty line, the second at the "-" line and the last at the
// end of the data. The byte \xe4 makes the header invalid as UTF-8, which the load must accept.
const std::string BeispielCRLF =
    "Produdorf\r\nA\r\n3\r\nB\r\n2\r\n\r\nHerst\xe4llen\r\nC\r\n4\r\n-\r\n"
    "Konsuweiler\r\nA\r\n3\r\nC\r\n1\r\n\r\nVerberau\r\nB\r\n2\r\nC\r\n3\r\n";
// The same blocks with bare line feeds. Both forms have to load to BeispielText.
const std::string BeispielLF = "Produdorf\nA\n3\nB\n2\n\nHerst\xe4llen\nC\n4\n-\n"
                               "Konsuweiler\nA\n3\nC\n1\n\nVerberau\nB\n2\nC\n3\n";
// One text per station: each group as its letter and count with a blank behind it, so A with 3 and
// B with 2 reads "A3 B2 ". The trailing blank belongs to the comparison.
const std::array<std::string, 4> BeispielText = {"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "};

// Binary mode keeps the CR LF pairs, which a caller searches for. A file that can't be opened
// gives an empty string, not an error.
std::string LiesDatei(const std::string& Pfad) {
    std::ifstream Datei(Pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(Datei), std::istreambuf_iterator<char>()};
}

// Reads Daten into Aufgabe's own table, which holds what it held: LeseZugdaten empties the table
// it is given, so none of that may show afterwards.
void LiesInDieselbe(TAufgabe& Aufgabe, std::string_view Daten) {
    TSpeicherQuelle Quelle(Daten);
    LeseZugdaten(Quelle, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
}

// A loader that has loaded the file with Vorher loads the file with Daten: the failure of that
// second load (nothing when it loads). A failed load must leave the loader's task as it was,
// which is checked against a copy taken before it.
std::optional<TEAFehler> ZweiteLadung(const std::string& Daten,
                                      const std::string& Vorher = BeispielCRLF) {
    TTempOrdner Ordner("laden");
    const auto Datei = [&](const char* Name, const std::string& Inhalt) {
        const fs::path Pfad = Ordner.Pfad() / Name;
        std::ofstream(Pfad, std::ios::binary) << Inhalt;
        return Pfad.string();
    };
    TLadevorgang Laden;
    Laden.Lade(Datei("vorher.txt", Vorher));
    const TAufgabe Kopie = Laden.Aufgabe();
    try {
        Laden.Lade(Datei("daten.txt", Daten));
    } catch (const TEAFehler& Fehler) {
        EXPECT_EQ(Laden.Aufgabe(), Kopie) << "the failed load changed the loader's task";
        return Fehler;
    }
    return std::nullopt;
}

// One station's block with one group whose count line is Zahl.
std::string MitZahl(const std::string& Zahl) {
    // The data stops right behind the count line, so the end of the file closes the block and the
    // other three stations have to come out empty.
    return "Produdorf\r\nA\r\n" + Zahl + "\r\n";
}

// A Produdorf block of n groups, types A to Z in turn, group i with i + 1 wagons, then a block
// for Herställen, and the summary that the first block loads to.
std::string LangerBlock(std::uint32_t n) {
    // The header is just "P": blocks go to the stations by their order in the file, not by the
    // header's text.
    std::string Daten = "P\n";
    for (std::uint32_t i = 0; i < n; ++i) {
        // Types repeat after 26 groups while counts go on: group 25 is Z with 26, group 26 is A
        // with 27, and for n = 40 the last one is N with 40.
        Daten +=
            std::string(1, static_cast<char>('A' + i % 26)) + "\n" + std::to_string(i + 1) + "\n";
    }
    // The empty line closes the long block. The short second block shows that reading goes on
    // correctly behind a full station: it must load as "B7 ".
    return Daten + "\nH\nB\n7\n";
}
std::string LangerText(std::uint32_t n) {
    std::string Text;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Must follow the same formula as LangerBlock. For n = 3 it gives "A1 B2 C3 ".
        Text += std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i + 1) + " ";
    }
    return Text;
}

struct TLadefall {
    const char* Name;
    std::string Daten;
    // Expected summaries after the load, whatever the table held before it...
    std::array<std::string, 4> Texte;
    // ...or the failure that leaves the table as it was.
    int Code = 0;
    std::string Meldung = {};
    // Where the file stopped making sense: line and block, as Fehlerort names them.
    std::string Ort = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TLadefall. Without it, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TLadefall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

const TLadefall Ladefaelle[] = {
    {"ExampleCrLf", BeispielCRLF, BeispielText},
    {"ExampleBareLfWithEmptyTerminators", BeispielLF, BeispielText},
    {"LetterLineWithText", "P\nA Kesselwagen\n3\n", {"A3 ", "", "", ""}},
    {"LetterLineStartingWithBlankEndsBlock", "P\nA\n3\n B\n4\n", {"A3 ", "", "", ""}},
    {"LowerCaseEndsBlock", "P\nA\n3\nb\nH\nC\n1\n", {"A3 ", "C1 ", "", ""}},
    {"DigitEndsBlock", "P\nA\n3\n7\nH\nC\n1\n", {"A3 ", "C1 ", "", ""}},
    {"CountBehindTheLetterIsNoCount",
     "P\nA 3\nB\n2\n",
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"TextAfterTheCount", MitZahl("3 Wagen"), {"A3 ", "", "", ""}},
    {"CountAfterBlanksTabsAndEmptyLines", "P\r\nA\r\n\r\n  \r\n \t 12\r\n", {"A12 ", "", "", ""}},
    {"LettersGluedToTheCount",
     MitZahl("3Wagen"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"DollarHex", MitZahl("$1F"), {"A31 ", "", "", ""}},
    {"ZeroXHex", MitZahl("0x1f"), {"A31 ", "", "", ""}},
    {"ZeroCapitalXHex", MitZahl("0X1F"), {"A31 ", "", "", ""}},
    {"XHex", MitZahl("X1F"), {"A31 ", "", "", ""}},
    {"SmallXHex", MitZahl("x1f"), {"A31 ", "", "", ""}},
    {"PlusSign", MitZahl("+31"), {"A31 ", "", "", ""}},
    {"MinusOne", MitZahl("-1"), {"A4294967295 ", "", "", ""}},
    {"NegatedHex", MitZahl("-$1"), {"A4294967295 ", "", "", ""}},
    {"SignedHex", MitZahl("+0x20"), {"A32 ", "", "", ""}},
    {"TwoToThe32IsZero", MitZahl("4294967296"), {"A0 ", "", "", ""}},
    {"LargestSigned64", MitZahl("9223372036854775807"), {"A4294967295 ", "", "", ""}},
    {"SmallestSigned64", MitZahl("-9223372036854775808"), {"A0 ", "", "", ""}},
    {"TwoToThe63Fails",
     MitZahl("9223372036854775808"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"Largest64BitHex", MitZahl("$FFFFFFFFFFFFFFFF"), {"A4294967295 ", "", "", ""}},
    {"HexBeyond64BitsFails",
     MitZahl("0x10000000000000000"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"HexWithLeadingZeros", MitZahl("0x00000000000000000000000000001F"), {"A31 ", "", "", ""}},
    {"PrefixWithoutDigitsFails",
     MitZahl("0x"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"DollarWithoutDigitsFails",
     MitZahl("$"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"SignAloneFails",
     MitZahl("-"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"NonHexDigitFails",
     MitZahl("$1G"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    // 33 bytes: the token is cut after its 32nd byte and the rest of the line is ignored.
    {"TokenCutAfter32Bytes", MitZahl("00000000000000000000000000000003X"), {"A3 ", "", "", ""}},
    {"CutDoesNotRescueA32ByteToken",
     MitZahl("0000000000000000000000000000003X"),
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    // The place counts every line, CR LF or LF, the empty ones and those before a count too.
    {"BadCountAfterEmptyLinesInTheThirdBlock",
     "P\r\nA\r\n1\r\n\r\nH\r\nB\r\n2\r\n\r\nK\r\nC\r\n\r\n  \r\n drei\r\n",
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 13, Block 3 (Konsuweiler)"},
    {"NotesWithACapitalAtTheStartOfALine",
     "Notizen\nRangieren am Montag\nab 6 Uhr\n",
     {},
     106,
     "Ungültige numerische Eingabe",
     "Zeile 3, Block 1 (Produdorf)"},
    {"EndRightAfterTheCount", "P\nA\n3", {"A3 ", "", "", ""}},
    {"EndRightAfterTheLetterLine", "P\nA\n", {"A0 ", "", "", ""}},
    {"EndInsideTheLetterLine", "P\nA", {"A0 ", "", "", ""}},
    {"HeaderOfBlanks", "  \nA\n1\n", {"A1 ", "", "", ""}},
    {"SecondEmptyLineEndsTheFile", "P\nA\n1\n\n\nH\nB\n2\n", {"A1 ", "", "", ""}},
    {"HeaderOfCrOnlyIsEmpty", "P\r\nA\r\n1\r\n\r\n\r\r\nH\r\nB\r\n2\r\n", {"A1 ", "", "", ""}},
    {"LoneCrDoesNotEndALine", "P\nA\rB\n5\n", {"A5 ", "", "", ""}},
    {"EmptyBlock", "P\n\nH\nB\n2\n", {"", "B2 ", "", ""}},
    {"CtrlZAtTheStartOfALine",
     "P\nA\n\x1a"
     "3\nB\n2\n",
     {"A0 ", "", "", ""}},
    {"CtrlZInsideTheLetterLine", "P\nA\x1a\n3\nB\n2\n", {"A0 ", "", "", ""}},
    {"CtrlZInsideTheCountLine",
     "P\nA\n3\x1a"
     "5\nB\n2\n",
     {"A3 ", "", "", ""}},
    {"CtrlZInsideTheHeaderEndsTheData",
     "Pro\x1a"
     "dorf\nA\n3\n",
     {"", "", "", ""}},
    {"NulBytesInAHeaderAreText", std::string("\0\0\nA\n2\n", 7), {"A2 ", "", "", ""}},
    {"FifthBlockIsRefused",
     "P\nA\n1\n\nH\nA\n1\n\nK\nA\n1\n\nV\nA\n1\n\nX\nA\n1\n",
     {},
     1001,
     "Mehr als 4 Blöcke in der Datei",
     "Zeile 17, Block 5"},
    {"FourBlocksAndNoMore",
     "P\nA\n1\n\nH\nA\n2\n\nK\nA\n3\n\nV\nA\n4\n\n\nX\nA\n1\n",
     {"A1 ", "A2 ", "A3 ", "A4 "}},
    {"ElevenGroupsFit",
     "P\nA\n1\nB\n1\nC\n1\nD\n1\nE\n1\nF\n1\nG\n1\nH\n1\nI\n1\nJ\n1\nK\n1\n",
     {"A1 B1 C1 D1 E1 F1 G1 H1 I1 J1 K1 ", "", "", ""}},
    {"TenGroupsFit",
     "P\nA\n1\nB\n1\nC\n1\nD\n1\nE\n1\nF\n1\nG\n1\nH\n1\nI\n1\nJ\n1\n",
     {"A1 B1 C1 D1 E1 F1 G1 H1 I1 J1 ", "", "", ""}},
    {"FortyGroupsFit", LangerBlock(40), {LangerText(40), "B7 ", "", ""}},
    {"FortyFirstGroupIsRefused",
     LangerBlock(41),
     {},
     1002,
     "Mehr als 40 Wagengruppen in einem Block",
     "Zeile 82, Block 1 (Produdorf)"},
};

class LadefallTest : public TKernTest, public ::testing::WithParamInterface<TLadefall> {};

TEST_P(LadefallTest, LoadsOrFailsAsAWhole) {
    const TLadefall& Fall = GetParam();
    // Another file's groups in every station, so that a load that keeps any of them shows.
    SetzeZuege({"Z9", "Y8", "X7", "W6"});
    if (Fall.Code == 0) {
        LiesInDieselbe(Aufgabe, Fall.Daten);
        EXPECT_EQ(Zusammenfassungen(), Fall.Texte);
        return;
    }
    try {
        LadeZugdatenAusSpeicher(Fall.Daten);
        FAIL() << "the load should fail";
    } catch (const TEAFehler& Fehler) {
        EXPECT_EQ(Fehler.Code, Fall.Code);
        EXPECT_EQ(std::string(Fehler.what()), Fall.Meldung);
        EXPECT_EQ(Fehlerort(Fehler), Fall.Ort);
        EXPECT_EQ(MitOrt(Fehler), MitPunkt(Fall.Meldung) + " " + Fall.Ort + ".");
    }
    // From a file the same, and a loader that failed keeps what it had, whatever the failed load
    // had read before the failure.
    const std::optional<TEAFehler> Fehler = ZweiteLadung(Fall.Daten);
    ASSERT_TRUE(Fehler.has_value());
    EXPECT_EQ(Fehler->Code, Fall.Code);
}

INSTANTIATE_TEST_SUITE_P(Zugdaten, LadefallTest, ::testing::ValuesIn(Ladefaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A failure that has no place in the file (it could not be opened or read) names none.
TEST(FehlerortTest, AFailureOutsideTheDataNamesNoPlace) {
    const TEAFehler Fehler(FehlerDateiNichtGefunden, "Datei nicht gefunden");
    EXPECT_EQ(Fehlerort(Fehler), "");
    EXPECT_EQ(MitOrt(Fehler), "Datei nicht gefunden.");
    TEAFehler OhneBlock(FehlerUngueltigeZahl, "Ungültige numerische Eingabe");
    OhneBlock.Zeile = 12;
    EXPECT_EQ(MitOrt(OhneBlock), "Ungültige numerische Eingabe. Zeile 12.");
}

class ZugdatenTest : public TKernTest {};

// A code names one failure: a failure of the system is told by its own code, never by one that
// the loader gives a failure of its own (EIO and "access denied" were both 5 once).
TEST(FehlercodeTest, SystemFailuresNeverShareACodeWithTheLoadersOwn) {
    // Maps the loader's own codes to the message that a system failure must carry if Systemfehler
    // gives it that code.
    const std::map<int, std::string> Eigene = {{FehlerDateiNichtGefunden, "Datei nicht gefunden"},
                                               {FehlerUngueltigerName, "Ungültiger Dateiname"},
                                               {FehlerZuVieleDateien, "Zu viele geöffnete Dateien"},
                                               {FehlerZugriffVerweigert, "Dateizugriff verweigert"},
                                               {FehlerUngueltigeZahl, ""},
                                               {FehlerZuVieleBloecke, ""},
                                               {FehlerZuVieleGruppen, ""}};
    // Starts at 1 because errno 0 stands for no failure. The range also takes in numbers that the
    // platform gives no meaning.
    for (int e = 1; e < 4096; ++e) {
        const TEAFehler Fehler = Systemfehler(e);
        const auto Eigener = Eigene.find(Fehler.Code);
        if (Eigener != Eigene.end()) {
            // Several errno values may share one of the loader's codes, provided that the message
            // is that code's own.
            EXPECT_EQ(Fehler.what(), Eigener->second) << "errno " << e;
        } else {
            // What the loader has no code for must come back as exactly Systemcode(e), so that the
            // errno can still be told from the code.
            EXPECT_EQ(Fehler.Code, Systemcode(e)) << "errno " << e;
        }
    }
    // The pair behind the rule: an I/O error keeps its system code, and refused access must have a
    // different one.
    EXPECT_EQ(Systemfehler(EIO).Code, Systemcode(EIO));
    EXPECT_NE(Systemfehler(EIO).Code, Systemfehler(EACCES).Code);
}

TEST_F(ZugdatenTest, ExampleLoadsItsGroupsAndCounts) {
    Aufgabe = LadeZugdatenAusSpeicher(BeispielCRLF);
    // Checks the raw table beside the summaries used elsewhere. The first index is the station,
    // the second the group in file order, both from 0, so [3][1] is the second group of the fourth
    // block.
    EXPECT_EQ(Aufgabe.GruppenAnzahl, (TGruppenAnzahl{2, 1, 2, 2}));
    EXPECT_EQ(Aufgabe.ZugTabelle[0][1], (TWaggonGruppe{'B', 2}));
    EXPECT_EQ(Aufgabe.ZugTabelle[3][1], (TWaggonGruppe{'C', 3}));
}

// Every load starts from the empty table: after one file, the next one's stations are its own,
// also those it has no block for, and the slots behind its counts are empty.
TEST_F(ZugdatenTest, ALoadAfterAnotherKeepsNothingOfIt) {
    const std::string ZehnGruppen = LiesDatei(BEISPIELORDNER "/zehn_gruppen.txt");
    std::string MitLeerzeile = LiesDatei(BEISPIELORDNER "/beispiel.txt");
    MitLeerzeile.insert(MitLeerzeile.find("-\r\n") + 3, "\r\n");
    const struct {
        const char* Name;
        std::string Vorher;
        std::string Daten;
        std::array<std::string, 4> Texte;
    } Faelle[] = {
        {"one block", BeispielCRLF, "Neu\r\nZ\r\n9\r\n", {"Z9 ", "", "", ""}},
        {"an empty line too many ends the file",
         ZehnGruppen,
         MitLeerzeile,
         {"A3 B2 ", "C4 ", "", ""}},
        {"empty file", BeispielCRLF, "", {"", "", "", ""}},
        {"first line empty", BeispielCRLF, "\r\nP\r\nA\r\n1\r\n", {"", "", "", ""}},
        {"bare LF, first line empty", BeispielCRLF, "\nP\nA\n1\n", {"", "", "", ""}},
        {"Ctrl-Z first", BeispielCRLF, "\x1aP\nA\n1\n", {"", "", "", ""}},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        LiesInDieselbe(Aufgabe, Fall.Vorher);
        LiesInDieselbe(Aufgabe, Fall.Daten);
        EXPECT_EQ(Zusammenfassungen(), Fall.Texte);
        TZugTabelle Erwartet{};
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            std::copy_n(Aufgabe.ZugTabelle[s].begin(), Aufgabe.GruppenAnzahl[s],
                        Erwartet[s].begin());
        }
        EXPECT_EQ(Aufgabe.ZugTabelle, Erwartet)
            << "slots behind the counts hold the earlier file's groups";
    }
}

TEST_F(ZugdatenTest, FailureInTheThirdBlockChangesNothing) {
    const std::string Kaputt = "P\nD\n5\n\nH\nE\n6\n\nK\nF\n7\nG\nviele\n\nV\nH\n8\n";
    EXPECT_THROW(LadeZugdatenAusSpeicher(Kaputt), TEAFehler);
    EXPECT_TRUE(ZweiteLadung(Kaputt).has_value());
}

// Every error number the system can report reaches a user in German: one of the loader's
// texts, or the number with its cause, never the system's English text; the numbers a user may
// meet name their cause.
TEST(SystemfehlerTest, EveryErrorNumberIsGerman) {
    for (int Fehler = 1; Fehler < 134; ++Fehler) {
        SCOPED_TRACE(std::to_string(Fehler) + " " + std::strerror(Fehler));
        const std::string Text = Systemfehler(Fehler).what();
        EXPECT_EQ(Text.find(std::strerror(Fehler)), std::string::npos) << Text;
        if (Text.starts_with("E/A-Fehler ")) {
            const std::string Nummer = "E/A-Fehler " + std::to_string(Fehler);
            EXPECT_TRUE(Text == Nummer || Text.starts_with(Nummer + " (")) << Text;
        }
    }
    for (const int Fehler : {EINTR, EIO, EAGAIN, ENOMEM, EBUSY, EEXIST, EXDEV, EINVAL, ETXTBSY,
                             EMLINK, ENOSYS, EOPNOTSUPP, ETIMEDOUT, ESTALE, EHOSTDOWN}) {
        SCOPED_TRACE(std::strerror(Fehler));
        const std::string Text = Systemfehler(Fehler).what();
        EXPECT_TRUE(Text.ends_with(")") && Text.find(" (") != std::string::npos) << Text;
    }
}

// A read that fails anywhere in the file, read byte by byte or in one piece: the load fails with
// the system's error, whatever it had already read. (That a failed load keeps the loader's task
// is checked from files, with the failures of the data above.)
TEST_F(ZugdatenTest, AReadErrorInTheMiddleOfTheFileFailsTheLoad) {
    const std::string Andere = "P\nD\n5\nE\n1\n\nH\nE\n6\n\nK\nD\n5\n\nV\nE\n7\n";
    const struct {
        int Fehler;
        int Code;
        std::string Meldung;
    } Faelle[] = {
        {EIO, Systemcode(EIO), "E/A-Fehler 5 (Lese- oder Schreibfehler des Datenträgers)"},
        {ESTALE, Systemcode(ESTALE),
         "E/A-Fehler " + std::to_string(ESTALE) + " (Netzwerkdatei nicht mehr gültig)"},
        {EACCES, FehlerZugriffVerweigert, "Dateizugriff verweigert"},
    };
    for (const auto& Fall : Faelle) {
        for (const std::size_t Stueck : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
            for (std::size_t Bis = 0; Bis <= Andere.size(); ++Bis) {
                SCOPED_TRACE("errno " + std::to_string(Fall.Fehler) + ", " +
                             std::to_string(Stueck) + " bytes per read, failing after " +
                             std::to_string(Bis) + " bytes");
                TStoerQuelle Quelle(Andere, Bis, Fall.Fehler, Stueck);
                try {
                    LadeZugdatenAus(Quelle);
                    ADD_FAILURE() << "loaded";
                } catch (const TEAFehler& Fehler) {
                    EXPECT_EQ(Fehler.Code, Fall.Code);
                    EXPECT_EQ(std::string(Fehler.what()), Fall.Meldung);
                }
                EXPECT_EQ(Quelle.Fehlschlaege, 1);
            }
        }
    }
    // The same bytes without the failure load, so that the cases above fail by the read alone.
    Aufgabe = LadeZugdatenAusSpeicher(Andere);
    EXPECT_EQ(Aufgabe.GruppenAnzahl, (TGruppenAnzahl{2, 1, 1, 1}));
}

// A source that makes its bytes as they are read, so that large inputs cost the test no memory.
class TErzeugteQuelle : public TByteQuelle {
public:
    // Laeufe are pairs of a byte and how often it comes. They are delivered in order, and Rest
    // follows as literal text.
    TErzeugteQuelle(std::vector<std::pair<char, std::size_t>> Laeufe, std::string Rest)
        : Laeufe(std::move(Laeufe)), Rest(std::move(Rest)) {}
    // One call serves one run at most, so it may return fewer bytes than asked for. A return of 0
    // means the end of the data.
    std::size_t Lies(char* Puffer, std::size_t Groesse) override {
        // Steps over used-up runs first. Otherwise an empty run would give 0 bytes and look like
        // the end of the data.
        while (Lauf < Laeufe.size() && Laeufe[Lauf].second == 0) {
            ++Lauf;
        }
        if (Lauf == Laeufe.size()) {
            // Once Rest is used up this is 0, which reports the end, also on repeated calls.
            const std::size_t n = std::min(Groesse, Rest.size() - RestPos);
            std::memcpy(Puffer, Rest.data() + RestPos, n);
            RestPos += n;
            return n;
        }
        // Binds by reference, so taking n from Anzahl below shortens the stored run. {'\n', 1}
        // gives one byte, drops to 0 and is skipped by the next call.
        auto& [Byte, Anzahl] = Laeufe[Lauf];
        const std::size_t n = std::min(Groesse, Anzahl);
        std::memset(Puffer, Byte, n);
        Anzahl -= n;
        return n;
    }

private:
    std::vector<std::pair<char, std::size_t>> Laeufe;
    std::string Rest;
    std::size_t Lauf = 0;
    std::size_t RestPos = 0;
};

// The peak of the whole process so far, which Linux reports in KiB. It does not fall when memory
// is freed, so the difference of two calls is the growth of the peak, not the current use.
long SpitzenspeicherKiB() {
    rusage Nutzung{};
    getrusage(RUSAGE_SELF, &Nutzung);
    return Nutzung.ru_maxrss;
}

TEST_F(ZugdatenTest, LongLinesAndManyBlankLinesAreStreamed) {
    // A 256 MB header line, then a million blank lines between a letter line and its count.
    constexpr std::size_t Kopflaenge = 256u << 20;
    // The first of the 1000001 line feeds ends the letter line "A", the other million are the
    // blank lines before the count "42".
    TErzeugteQuelle Quelle({{'K', Kopflaenge}, {'\n', 1}, {'A', 1}, {'\n', 1000001}}, "42\n");
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    // Taken after the source is set up, so that its own small vectors are not charged to the load.
    const long Vorher = SpitzenspeicherKiB();
    LeseZugdaten(Quelle, Tabelle, Anzahl);
    EXPECT_EQ(Anzahl[0], 1u);
    EXPECT_EQ(Tabelle[0][0], (TWaggonGruppe{'A', 42}));
    // 64 * 1024 KiB is 64 MiB, a quarter of the header line, so holding that line whole would push
    // the peak over the limit.
    EXPECT_LT(SpitzenspeicherKiB() - Vorher, 64 * 1024) << "the header line was held in memory";
}

// Files on disk, in a scratch folder of the test's own.
class DateiTest : public TKernTest {
protected:
    void SetUp() override {
        TKernTest::SetUp();
        Ordner = fs::temp_directory_path() /
                 ("gleisort-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Ordner);
    }
    void TearDown() override {
        std::error_code Fehler;
        fs::permissions(Ordner / "gesperrt.txt", fs::perms::owner_all, Fehler);
        fs::remove_all(Ordner, Fehler);
    }
    std::string Schreibe(const fs::path& Name, const std::string& Inhalt) {
        const fs::path Pfad = Ordner / Name;
        fs::create_directories(Pfad.parent_path());
        std::ofstream(Pfad, std::ios::binary) << Inhalt;
        return Pfad.string();
    }
    // The code and message of the failed load of Pfad by a loader that had loaded the example,
    // whose task must stay the example's (compared with a copy taken before).
    std::optional<TEAFehler> LadeFehler(const std::string& Pfad) {
        TLadevorgang Laden;
        Laden.Lade(Schreibe("vorher.txt", BeispielCRLF));
        const TAufgabe Kopie = Laden.Aufgabe();
        auto Fehler = Versuche(Laden, Pfad);
        EXPECT_EQ(Laden.Aufgabe(), Kopie) << "the failed load changed the loader's task";
        return Fehler;
    }
    static std::optional<TEAFehler> Versuche(TLadevorgang& Laden, const std::string& Pfad) {
        try {
            Laden.Lade(Pfad);
        } catch (const TEAFehler& Fehler) {
            return Fehler;
        }
        return std::nullopt;
    }
    fs::path Ordner;
};

TEST_F(DateiTest, LoadsTheExampleFromDisk) {
    Aufgabe = LadeZugdaten(Schreibe("beispiel.txt", BeispielCRLF));
    EXPECT_EQ(Zusammenfassungen(), BeispielText);
}

TEST_F(DateiTest, PathsAreTheSystemsBytes) {
    // Blanks and umlauts stand in both the folder and the file name, and must reach the system
    // unchanged.
    Aufgabe = LadeZugdaten(Schreibe("Züge Ordner/Zugdaten März.txt", BeispielLF));
    EXPECT_EQ(Zusammenfassungen(), BeispielText);
}

struct TOeffnenfall {
    const char* Name;
    int Code;
    const char* Meldung;
};

TEST_F(DateiTest, OpeningFailures) {
    // Has to exist for two of the cases: as a file used like a folder, and as the name that
    // remains if a path is cut at its NUL byte. In the second case a cut would open this file and
    // load it.
    Schreibe("da.txt", BeispielCRLF);
    fs::create_directories(Ordner / "ordner.txt");
    // A missing file in an existing folder must be told apart from a missing folder, code 2
    // against 3, although the system reports ENOENT for both.
    const std::vector<std::pair<std::string, TOeffnenfall>> Faelle = {
        {(Ordner / "fehlt.txt").string(), {"missing file", 2, "Datei nicht gefunden"}},
        {(Ordner / "kein Ordner" / "x.txt").string(),
         {"missing folder", 3, "Ungültiger Dateiname"}},
        {(Ordner / "da.txt" / "x.txt").string(), {"file as folder", 3, "Ungültiger Dateiname"}},
        {"", {"empty name", 3, "Ungültiger Dateiname"}},
        {(Ordner / "da.txt").string() + std::string(1, '\0') + "x",
         {"NUL byte in the name", 3, "Ungültiger Dateiname"}},
        {(Ordner / "ordner.txt").string(),
         {"folder as file", Systemcode(EISDIR), "Der Name gehört zu einem Ordner"}},
    };
    for (const auto& [Pfad, Fall] : Faelle) {
        SCOPED_TRACE(Fall.Name);
        const auto Fehler = LadeFehler(Pfad);
        // Guards the dereferences below, and ends the test at the first path that loads
        // unexpectedly.
        ASSERT_TRUE(Fehler.has_value());
        EXPECT_EQ(Fehler->Code, Fall.Code);
        EXPECT_EQ(std::string(Fehler->what()), Fall.Meldung);
    }
}

TEST_F(DateiTest, AccessDenied) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may read files without read permission";
    }
    const std::string Pfad = Schreibe("gesperrt.txt", BeispielCRLF);
    // The file stays unreadable until TearDown gives its owner the rights back.
    fs::permissions(Pfad, fs::perms::none);
    const auto Fehler = LadeFehler(Pfad);
    ASSERT_TRUE(Fehler.has_value());
    EXPECT_EQ(Fehler->Code, 5);
    EXPECT_EQ(std::string(Fehler->what()), "Dateizugriff verweigert");
}

TEST_F(DateiTest, TooManyOpenFiles) {
    const std::string Pfad = Schreibe("da.txt", BeispielCRLF);
    // Once with descriptors to spare, so that the sanitizers' runtime is set up.
    TLadevorgang Laden;
    Laden.Lade(Pfad);
    const TAufgabe Kopie = Laden.Aufgabe();
    rlimit Grenze{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Grenze), 0);
    const rlimit GrenzeVorher = Grenze;
    Grenze.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &Grenze), 0);
    std::vector<int> Offen;
    for (int fd; (fd = ::dup(0)) >= 0;) {
        Offen.push_back(fd);
    }
    // Nothing between here and the closing below may need a file descriptor.
    const auto Fehler = Versuche(Laden, Pfad);
    for (int fd : Offen) {
        ::close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &GrenzeVorher);
    ASSERT_TRUE(Fehler.has_value());
    EXPECT_EQ(Fehler->Code, 4);
    EXPECT_EQ(std::string(Fehler->what()), "Zu viele geöffnete Dateien");
    EXPECT_EQ(Laden.Aufgabe(), Kopie) << "the failed load changed the loader's task";
}

// What a user's disk can hold: anything. Every load either succeeds within the table's limits or
// fails with one of the loader's errors and changes nothing.
TEST_F(ZugdatenTest, RandomBytesLoadWithinLimitsOrChangeNothing) {
    std::mt19937_64 Zufall(26);
    const std::string Alphabet = std::string("AB\r\n\x1a 0x$-+9", 13) + std::string(1, '\0');
    int Geladen = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string Daten(std::uniform_int_distribution<std::size_t>(0, 300)(Zufall), '\0');
        for (char& c : Daten) {
            // Half of the files from bytes that make lines, letters and counts, half raw.
            c = i % 2 ? Alphabet[Zufall() % Alphabet.size()] : static_cast<char>(Zufall());
        }
        try {
            Aufgabe = LadeZugdatenAusSpeicher(Daten);
            ++Geladen;
        } catch (const TEAFehler& Fehler) {
            ASSERT_TRUE(Fehler.Code == 106 || Fehler.Code == 1001 || Fehler.Code == 1002);
            // Every tenth failure from a file too, into a loader that held the example.
            if (i % 10 == 0) {
                const std::optional<TEAFehler> AusDatei = ZweiteLadung(Daten);
                ASSERT_TRUE(AusDatei.has_value());
                ASSERT_EQ(AusDatei->Code, Fehler.Code);
            }
            continue;
        }
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            ASSERT_LE(Aufgabe.GruppenAnzahl[s], MaxGruppen);
            for (std::uint32_t g = 0; g < Aufgabe.GruppenAnzahl[s]; ++g) {
                ASSERT_TRUE(Aufgabe.ZugTabelle[s][g].Typ >= 'A' &&
                            Aufgabe.ZugTabelle[s][g].Typ <= 'Z');
            }
        }
    }
    EXPECT_GT(Geladen, 300);
}

TEST_F(ZugdatenTest, NulBytesAreBlanksBeforeACount) {
    // The length 10 is given because a string built from the literal alone would stop at the first
    // NUL.
    Aufgabe = LadeZugdatenAusSpeicher(std::string("P\nA\n\0\0\0 7\n", 10));
    EXPECT_EQ(Zusammenfassungen(), (std::array<std::string, 4>{"A7 ", "", "", ""}));
}

TEST_F(DateiTest, OneGigabyteOfZerosLoadsInBoundedMemory) {
    // A sparse file: one header line of 2^30 NUL bytes, then the end of the data.
    const std::string Pfad = (Ordner / "gross.txt").string();
    { std::ofstream Datei(Pfad, std::ios::binary); }
    // Growing the file fills it with zeros without writing them, so on a file system with sparse
    // files it takes hardly any disk space.
    fs::resize_file(Pfad, std::uintmax_t{1} << 30);
    SetzeZuege({"Z9", "Y8", "X7", "W6"});
    const long Vorher = SpitzenspeicherKiB();
    Aufgabe = LadeZugdaten(Pfad);
    // 64 MiB is a sixteenth of the file, so reading it whole would show.
    EXPECT_LT(SpitzenspeicherKiB() - Vorher, 64 * 1024);
    // The header counts, its block has no groups, and nothing of the earlier stations stays.
    EXPECT_EQ(Zusammenfassungen(), (std::array<std::string, 4>{"", "", "", ""}));
}

// The load reads into a task of its own, which the caller takes over; it holds no other.
TEST_F(DateiTest, ALoadReadsIntoItsOwnTableAndCommitsNothing) {
    SetzeZuege({"Z9", "Y8", "X7", "W6"});
    TLadevorgang Laden;
    Laden.Lade(Schreibe("beispiel.txt", BeispielCRLF));
    EXPECT_FALSE(Laden.Abgebrochen());
    EXPECT_EQ(Laden.GeleseneBytes(), BeispielCRLF.size());
    EXPECT_EQ(Laden.Anzahl(), (TGruppenAnzahl{2, 1, 2, 2}));
    Aufgabe.UebernimmZugdaten(Laden.Aufgabe());
    EXPECT_EQ(Zusammenfassungen(), BeispielText);

    // A failed load leaves its table as it began: empty.
    TLadevorgang Kaputt;
    EXPECT_THROW(Kaputt.Lade(Schreibe("kaputt.txt", "P\nD\n5\n\nH\nE\nviele\n")), TEAFehler);
    EXPECT_EQ(Kaputt.Tabelle(), TZugTabelle{});
    EXPECT_EQ(Kaputt.Anzahl(), TGruppenAnzahl{});
    EXPECT_FALSE(Kaputt.Stand().Bekannt);
}

// What a load keeps of its file: the whole file up to the limit, also behind the data, so that a
// change on disk shows later; beyond the limit, where the file lives and when it changed.
TEST_F(DateiTest, ALoadKeepsWhatTheFileHeldAndSeesAChange) {
    // The first empty line closes the fourth block and the second is an empty header that ends the
    // data. The note behind it is therefore not refused as a fifth block, yet it must be part of
    // the remembered content.
    const std::string MitNotiz = BeispielCRLF + "\r\n\r\nNotizen zum Rangieren\r\n";
    const std::string Klein = Schreibe("klein.txt", MitNotiz);
    // Two bytes longer than the limit, because "P\n" comes on top of it. So the load succeeds but
    // can't keep the file whole.
    const std::string Gross = Schreibe("gross.txt", "P\n" + std::string(MaxGemerkteBytes, 'x'));
    TLadevorgang KleinLaden;
    KleinLaden.Lade(Klein);
    TLadevorgang GrossLaden;
    GrossLaden.Lade(Gross);
    // Bekannt is checked first, since the other fields are of use only with a known state.
    ASSERT_TRUE(KleinLaden.Stand().Bekannt);
    EXPECT_TRUE(KleinLaden.Stand().Ganz);
    EXPECT_EQ(KleinLaden.Stand().Inhalt, MitNotiz);
    ASSERT_TRUE(GrossLaden.Stand().Bekannt);
    EXPECT_FALSE(GrossLaden.Stand().Ganz);
    EXPECT_EQ(GrossLaden.Stand().Inhalt.size(), MaxGemerkteBytes);

    // The changes build on one another and run in this order on the same two files. Removal has to
    // come last, as the fstream of the case before needs the large file to exist. A removed file
    // counts as unchanged.
    const struct {
        const char* Name;
        std::function<void()> Aenderung;
        bool Klein, Gross; // changed as DateiVeraendert sees it
    } Faelle[] = {
        {"untouched", [] {}, false, false},
        {"the same bytes again", [&] { Schreibe("klein.txt", MitNotiz); }, false, false},
        {"other bytes of the same size",
         [&] {
             // Replaces the final line feed and keeps the length, so comparing sizes would not
             // notice the change.
             std::string Anders = MitNotiz;
             Anders.back() = '?';
             Schreibe("klein.txt", Anders);
             // Opening for both reading and writing keeps the content, so a single byte is
             // overwritten in place and the size stays as it was.
             std::fstream Datei(Gross, std::ios::in | std::ios::out | std::ios::binary);
             Datei.seekp(10);
             Datei.put('y');
         },
         true, true},
        {"removed", [&] { fs::remove(Klein), fs::remove(Gross); }, false, false},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        Fall.Aenderung();
        EXPECT_EQ(DateiVeraendert(Klein, KleinLaden.Stand()), Fall.Klein);
        EXPECT_EQ(DateiVeraendert(Gross, GrossLaden.Stand()), Fall.Gross);
    }
    // A file written by a save is known whole.
    const TDateiStand Gespeichert = GeschriebenerStand(BeispielCRLF);
    Schreibe("gespeichert.txt", BeispielCRLF);
    EXPECT_FALSE(DateiVeraendert((Ordner / "gespeichert.txt").string(), Gespeichert));
    // Loads to the same trains as the CR LF form, but the bytes differ, and the bytes decide.
    Schreibe("gespeichert.txt", BeispielLF);
    EXPECT_TRUE(DateiVeraendert((Ordner / "gespeichert.txt").string(), Gespeichert));
}

// A load in a thread of its own, cancelled from this one once Bereit says so.
void LadeUndBrichAb(const std::string& Pfad, const std::function<bool(const TLadevorgang&)>& Bereit,
                    TLadevorgang& Laden) {
    // The thread uses Laden and Pfad by reference, which holds because it is joined before this
    // function returns. Lade must come back normally after a cancel: an exception leaving the
    // thread would end the whole program.
    std::thread Leser([&] { Laden.Lade(Pfad); });
    // Bereit runs here while the load is still going on, and waits without a time limit, so it
    // must become true at some point.
    while (!Bereit(Laden)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Laden.Abbrechen();
    // Callers look at the table and counts only after this join, when the loading thread no longer
    // touches them.
    Leser.join();
}

TEST_F(DateiTest, CancellingEndsAnEndlessLoadAndKeepsTheTable) {
    SetzeZuege({"Z9", "Y8", "X7", "W6"});
    const TZugTabelle Vorher = Aufgabe.ZugTabelle;
    TLadevorgang Laden;
    // Zeros are one header line without an end.
    LadeUndBrichAb(
        "/dev/zero", [](const TLadevorgang& l) { return l.GeleseneBytes() > (4u << 20); }, Laden);
    EXPECT_TRUE(Laden.Abgebrochen());
    // 4u << 20 is 4 MiB. The cancel came after that much was read, so it struck a load in full run
    // and not one that had yet to start.
    EXPECT_GT(Laden.GeleseneBytes(), 4u << 20);
    // A cancelled load ends like a failed one, with its own table empty.
    EXPECT_EQ(Laden.Tabelle(), TZugTabelle{});
    EXPECT_EQ(Laden.Anzahl(), TGruppenAnzahl{});
    EXPECT_EQ(Aufgabe.ZugTabelle, Vorher);
}

TEST_F(DateiTest, AFifoWithoutAWriterWaitsUntilCancelled) {
    const std::string Pfad = (Ordner / "fifo.txt").string();
    ASSERT_EQ(::mkfifo(Pfad.c_str(), 0600), 0);
    TLadevorgang Laden;
    // Becomes true at the 31st look, after 30 pauses of at least a millisecond, which gives the
    // loader time to reach the waiting state.
    int Blicke = 0;
    // Cancelled while it waits for a writer: it must not be held in open.
    LadeUndBrichAb(
        Pfad, [&Blicke](const TLadevorgang&) { return ++Blicke > 30; }, Laden);
    EXPECT_TRUE(Laden.Abgebrochen());
    // Opening a FIFO for reading normally blocks until a writer comes, and reading one without a
    // writer looks like the end of a file. The load must do neither: it waits and stays
    // cancellable.
    EXPECT_EQ(Laden.GeleseneBytes(), 0u);
}

TEST_F(DateiTest, AFifoLoadsWhatItsWriterWrites) {
    const std::string Pfad = (Ordner / "fifo.txt").string();
    ASSERT_EQ(::mkfifo(Pfad.c_str(), 0600), 0);
    // The writer comes late and writes in two parts.
    std::thread Schreiber([&Pfad] {
        // Gives the loader time to meet the FIFO while it has no writer, which it must not take
        // for an empty file.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Opening for writing blocks until the reader has the FIFO open, so the write below can't
        // run ahead of the load.
        const int Fd = ::open(Pfad.c_str(), O_WRONLY);
        ASSERT_GE(Fd, 0);
        const std::size_t Haelfte = BeispielLF.size() / 2;
        EXPECT_EQ(::write(Fd, BeispielLF.data(), Haelfte), static_cast<ssize_t>(Haelfte));
        // The pipe runs dry here while its writer is still attached. The loader has to wait for
        // the rest, as only the closing ends the data.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const std::size_t Rest = BeispielLF.size() - Haelfte;
        EXPECT_EQ(::write(Fd, BeispielLF.data() + Haelfte, Rest), static_cast<ssize_t>(Rest));
        ::close(Fd);
    });
    Aufgabe = LadeZugdaten(Pfad);
    // Must come before the thread object goes out of scope, since destroying a thread that can
    // still be joined ends the program.
    Schreiber.join();
    EXPECT_EQ(Zusammenfassungen(), BeispielText);
}

TEST(FehlertextTest, FullStopAfterLettersAndDigits) {
    EXPECT_EQ(MitPunkt("Datei nicht gefunden"), "Datei nicht gefunden.");
    EXPECT_EQ(MitPunkt("E/A-Fehler 21"), "E/A-Fehler 21.");
    EXPECT_EQ(MitPunkt("Ende."), "Ende.");
    EXPECT_EQ(MitPunkt("Ende!"), "Ende!");
    // In UTF-8 the last letter ends in a byte outside ASCII, so a test for plain letters alone
    // would leave out the full stop.
    EXPECT_EQ(MitPunkt("Blöcke in der Datei ä"), "Blöcke in der Datei ä.");
    // There is no last character to look at, and no lone full stop may appear.
    EXPECT_EQ(MitPunkt(""), "");
}

} // namespace
